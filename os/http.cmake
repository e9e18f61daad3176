# HTTP (os/http). The transfers run in helper programs on libcurl (http_client.h), which
# lies beside libzq_os.so: the program itself never loads libcurl or the TLS libraries.
find_package(CURL REQUIRED)
add_executable(zq_http_fetch
  ${CMAKE_CURRENT_SOURCE_DIR}/http/module/http_fetch.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/http/fetch_wire.cpp)
target_include_directories(zq_http_fetch PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(zq_http_fetch PRIVATE CURL::libcurl)
# The program waits for a standby helper to have loaded before its first transfer: the few
# parts of the C++ library that the helper uses go into it, so that it loads one library
# fewer (and resolves none of that library's symbols). The sanitizers need the shared one.
if(NOT ZQ_SANITIZE)
  target_link_options(zq_http_fetch PRIVATE -static-libstdc++ -static-libgcc)
endif()
zq_warnings(zq_http_fetch)
set_target_properties(zq_http_fetch PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:zq_os>)
add_dependencies(zq_os zq_http_fetch)
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/http/http_client.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS ZQ_HTTP_FETCH_HELPER="$<TARGET_FILE_NAME:zq_http_fetch>")
# Set-Cookie values are outside bytes.
zq_fuzz(NAME cookie_jar SOURCE fuzz/cookie_jar.cpp SEEDS fuzz/seeds/cookie_jar DEPS zq_os)
