# The desktop display (os/display/*_gtk.cpp): GTK 3 and GDK on X11.
pkg_check_modules(ZQ_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 x11 xext)
target_link_libraries(zq_os PRIVATE PkgConfig::ZQ_GTK)

# Its tests drive real windows on an X server, with input sent through XTest.
pkg_check_modules(ZQ_XTST REQUIRED IMPORTED_TARGET xtst)
zq_desktop_tests(LABEL os DEPS zq_os PkgConfig::ZQ_GTK PkgConfig::ZQ_XTST)

# Presenting a picture to the screen beside drawing it straight into a GtkWindow.
zq_bench(NAME desktop_present SOURCES bench/desktop_present.cpp DEPS zq_os PkgConfig::ZQ_GTK)
