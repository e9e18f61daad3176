# The embedded web view (os/web). The engine, WebKitGTK 4.1 on the GTK thread, is a module
# of its own (os/web/module/) that the first web view loads: the program does not carry
# the engine's libraries until it shows a page. It lies beside libzq_os.so, which finds it
# there, in the build as where the program is installed.
pkg_check_modules(ZQ_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
file(GLOB zq_web_engine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/module/*.cpp)
add_library(zq_web_engine MODULE ${zq_web_engine_sources})
target_link_libraries(zq_web_engine PRIVATE zq_os PkgConfig::ZQ_WEBKIT PkgConfig::ZQ_GTK)
zq_warnings(zq_web_engine)
set_target_properties(zq_web_engine PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:zq_os>
  INSTALL_RPATH "$ORIGIN")
target_link_libraries(zq_os PRIVATE ${CMAKE_DL_LIBS})
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/web/web_engine.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS ZQ_WEB_ENGINE_MODULE="$<TARGET_FILE_NAME:zq_web_engine>")

# Its tests show pages in views on an X server (off screen under the headless display,
# inside real windows under the desktop one): an executable of their own, and helpers
# that tests of views built on web views use too.
add_library(zq_web_testing STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/web_test_support.cpp)
target_link_libraries(zq_web_testing PUBLIC zq_os zq_testing GTest::gtest)
add_dependencies(zq_web_testing zq_web_engine)
zq_warnings(zq_web_testing)
file(GLOB zq_web_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/*_test.cpp)
zq_test_executable(os_web_tests "${zq_web_tests}" "desktop;os;threads" "zq_web_testing;zq_os")

zq_bench(NAME web SOURCES bench/web.cpp DEPS zq_web_testing zq_os)
