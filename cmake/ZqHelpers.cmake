find_package(PkgConfig REQUIRED)
# Build helpers shared by every folder.
#
#   zq_library(zq_stream DEPS zq_os)
#       one static library from every .cpp of the folder, except tests/, bench/,
#       fuzz/ and module/ (loadable modules, built on their own); headers are
#       included from the project root ("stream/...").
#   zq_tests(LABEL stream DEPS zq_stream [EXTRA_LABELS threads])
#       one test executable from the folder's tests/*.cpp, registered with CTest.
#   zq_desktop_tests(LABEL os DEPS zq_os)
#       the tests in tests/desktop/, which need an X server: one executable labelled
#       "desktop" (and "threads"); scripts/test gives them a virtual one when none runs.
#   zq_journeys(LABEL app DEPS zq_core)
#       each tests/journeys/NAME.cpp becomes the executable journey_NAME, labelled "desktop" and
#       "journeys": the real program driven on an X server of its own (testing/journey.h).
#   zq_fuzz(NAME stream_reader SOURCE fuzz/stream_reader.cpp SEEDS fuzz/seeds/stream_reader DEPS zq_stream)
#       a libFuzzer target when ZQ_FUZZ=ON (the target zq_fuzzers builds them all); in
#       every build its seeds run as a test.
#   zq_bench(NAME stream SOURCES bench/stream.cpp DEPS zq_stream)
#       a Google Benchmark executable (built, not run, by the tests).

# How long CTest lets a test program run (scripts/test passes CTest the same as its
# default). Each test program is told, so that its watchdog writes the stacks of a test
# still running shortly before (testing/stack_dump.h).
set(ZQ_TEST_TIMEOUT 600)
function(zq_test_time test)
  set_tests_properties(${test} PROPERTIES TIMEOUT ${ZQ_TEST_TIMEOUT} ENVIRONMENT "ZQ_TEST_TIMEOUT=${ZQ_TEST_TIMEOUT}")
endfunction()

function(zq_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false -Wrestrict hits inside std::string at -O2 and above.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The lock rules of os/base/thread_annotations.h.
    target_compile_options(${target} PRIVATE -Wthread-safety)
  endif()
endfunction()

function(zq_library target)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(tests|bench|fuzz|module)/")
  if(NOT sources)
    return() # a folder whose first sources have not arrived yet
  endif()
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
    # Calls and virtual tables inside the library bind to its own functions when it is
    # linked, not through the symbol tables at every start: thousands of lookups fewer,
    # and their pages never read. Data (typeinfo, an inline function's statics) is still
    # looked up, so that a program and its libraries keep sharing one of each.
    target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads PRIVATE ${ARG_PRIVATE_DEPS})
  zq_warnings(${target})
endfunction()

# One test executable from the sources, registered with CTest under the labels.
function(zq_test_executable exe sources labels deps)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${deps} zq_testing GTest::gmock zq_test_main)
  zq_warnings(${exe})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  # A test may show a web view, whose engine is a module loaded at run time.
  add_dependencies(${exe} zq_web_engine)
  add_test(NAME ${exe} COMMAND ${exe})
  zq_test_time(${exe})
  set_tests_properties(${exe} PROPERTIES LABELS "${labels}")
  # Tests on the desktop move the one pointer and focus of a shared X server: run two at
  # once and one's clicks land in the other's windows.
  if("desktop" IN_LIST labels)
    set_tests_properties(${exe} PROPERTIES RESOURCE_LOCK x_server)
  endif()
endfunction()

function(zq_tests)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;EXTRA_LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  # Sub-folders with an executable of their own.
  list(FILTER sources EXCLUDE REGEX "/tests/(desktop|web|journeys)/")
  if(NOT sources)
    return()
  endif()
  zq_test_executable(${ARG_LABEL}_tests "${sources}" "${ARG_LABEL};${ARG_EXTRA_LABELS}" "${ARG_DEPS}")
endfunction()

function(zq_desktop_tests)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/desktop/*.cpp)
  if(NOT sources)
    return()
  endif()
  zq_test_executable(${ARG_LABEL}_desktop_tests "${sources}" "desktop;${ARG_LABEL};threads" "${ARG_DEPS}")
endfunction()

function(zq_journeys)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/journeys/*.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    set(exe journey_${name})
    add_executable(${exe} ${source})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} zq_journey zq_test_main)
    zq_warnings(${exe})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    add_dependencies(${exe} zelvoquil)
    add_test(NAME ${exe} COMMAND ${exe})
    zq_test_time(${exe})
    # Each journey has an X server of its own: journeys run side by side.
    set_tests_properties(${exe} PROPERTIES LABELS "desktop;journeys;${ARG_LABEL}")
  endforeach()
endfunction()

function(zq_fuzz)
  cmake_parse_arguments(ARG "" "NAME;SOURCE;SEEDS;LABEL" "DEPS" ${ARGN})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS})
  if(NOT ARG_LABEL)
    get_filename_component(ARG_LABEL ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  # Every build: the seed corpus runs through the entry point as an ordinary test.
  set(runner fuzz_seeds_${ARG_NAME})
  add_executable(${runner} ${ARG_SOURCE})
  target_link_libraries(${runner} PRIVATE ${ARG_DEPS} zq_fuzz_main)
  zq_warnings(${runner})
  set_target_properties(${runner} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_test(NAME ${runner} COMMAND ${runner} ${seeds})
  set_tests_properties(${runner} PROPERTIES LABELS "${ARG_LABEL};fuzz")
  if(ZQ_FUZZ)
    set(fuzzer fuzz_${ARG_NAME})
    add_executable(${fuzzer} ${ARG_SOURCE})
    target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${fuzzer} PRIVATE ${ARG_DEPS})
    set_target_properties(${fuzzer} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    file(WRITE ${PROJECT_BINARY_DIR}/fuzz/${fuzzer}.seeds ${seeds})
    add_dependencies(zq_fuzzers ${fuzzer})
  endif()
endfunction()

function(zq_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT ZQ_BENCH)
    return()
  endif()
  set(exe bench_${ARG_NAME})
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(${exe} zq_web_engine)
  zq_warnings(${exe})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# Includes the folder's *.cmake fragments: each area that needs a system library links it
# in a fragment of its own, so areas never edit the folder's CMakeLists.txt.
macro(zq_include_fragments)
  file(GLOB zq_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(zq_fragment ${zq_fragments})
    include(${zq_fragment})
  endforeach()
endmacro()
