# 2-D graphics, images and text: cairo, pango with fontconfig, gdk-pixbuf.
pkg_check_modules(ZQ_GFX REQUIRED IMPORTED_TARGET cairo pangocairo pangoft2 fontconfig gdk-pixbuf-2.0)
target_link_libraries(zq_os PUBLIC PkgConfig::ZQ_GFX)

# The font configuration is compiled into the program, so that text measures the
# same wherever the binary runs, whatever the machine's own font setup.
set(zq_fonts_conf ${CMAKE_CURRENT_SOURCE_DIR}/gfx/fonts.conf)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zq_fonts_conf})
file(READ ${zq_fonts_conf} ZQ_FONTS_CONF)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/gfx/fonts_conf.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/gfx/fonts_conf.cpp @ONLY)
target_sources(zq_os PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/gfx/fonts_conf.cpp)

zq_fuzz(NAME image_decode SOURCE fuzz/image_decode.cpp SEEDS fuzz/seeds/image_decode DEPS zq_os)
zq_bench(NAME gfx_text SOURCES bench/gfx_text.cpp DEPS zq_os)
