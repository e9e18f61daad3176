# The embedded web view (os/web): WebKitGTK 4.1 on the GTK thread.
pkg_check_modules(ZQ_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
target_link_libraries(zq_os PRIVATE PkgConfig::ZQ_WEBKIT)

# Its tests show pages in views on an X server (off screen under the headless display,
# inside real windows under the desktop one): an executable of their own, and helpers
# that tests of views built on web views use too.
add_library(zq_web_testing STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/web_test_support.cpp)
target_link_libraries(zq_web_testing PUBLIC zq_os zq_testing GTest::gtest)
zq_warnings(zq_web_testing)
file(GLOB zq_web_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/*_test.cpp)
zq_test_executable(os_web_tests "${zq_web_tests}" "desktop;os;threads" "zq_web_testing;zq_os")

zq_bench(NAME web SOURCES bench/web.cpp DEPS zq_web_testing zq_os)
