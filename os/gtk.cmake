# The desktop display (os/display/*_gtk.cpp): GTK 3 and GDK on X11, and GTK's accessibility
# bridge, which the GTK thread may start itself (gtk_thread.h).
pkg_check_modules(ZQ_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 x11 xext atk-bridge-2.0)
target_link_libraries(zq_os PRIVATE PkgConfig::ZQ_GTK)

# Its tests drive real windows on an X server, with input sent through XTest, and see
# what reaches the server through DAMAGE.
pkg_check_modules(ZQ_XTST REQUIRED IMPORTED_TARGET xtst xdamage)
zq_desktop_tests(LABEL os DEPS zq_os PkgConfig::ZQ_GTK PkgConfig::ZQ_XTST)

# Presenting a picture to the screen beside drawing it straight into a GtkWindow, and
# parts of one, counted on the server (testing/server_images.h).
zq_bench(NAME desktop_present SOURCES bench/desktop_present.cpp DEPS zq_os PkgConfig::ZQ_GTK zq_server_images)

# The plain theme GTK starts with (os/display/gtk_thread.cpp), built in as a resource.
find_program(ZQ_GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
set(zq_plain_theme_source ${CMAKE_CURRENT_BINARY_DIR}/plain_theme.c)
add_custom_command(OUTPUT ${zq_plain_theme_source}
  COMMAND ${ZQ_GLIB_COMPILE_RESOURCES} --generate-source --manual-register --internal --c-name zq_plain_theme
          --sourcedir ${CMAKE_CURRENT_SOURCE_DIR}/display --target ${zq_plain_theme_source}
          ${CMAKE_CURRENT_SOURCE_DIR}/display/plain_theme.gresource.xml
  DEPENDS display/plain_theme.gresource.xml display/plain_theme.css
  VERBATIM)
set_source_files_properties(${zq_plain_theme_source} PROPERTIES COMPILE_OPTIONS -w)
target_sources(zq_os PRIVATE ${zq_plain_theme_source})
