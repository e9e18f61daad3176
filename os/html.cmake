# HTML drawn by the program (os/html): litehtml lays out our own small pages, drawn
# with cairo and pango. It goes into libzq_os.so with its HTML parser, gumbo: two shared
# libraries fewer to load and resolve at every start, for pages that most starts never
# draw. Their symbols stay inside.
find_package(litehtml REQUIRED CONFIG)
find_library(ZQ_GUMBO_STATIC libgumbo.a REQUIRED)
target_link_libraries(zq_os PRIVATE litehtml-static ${ZQ_GUMBO_STATIC})
target_link_options(zq_os PRIVATE LINKER:--exclude-libs,liblitehtml.a:libgumbo.a)
zq_bench(NAME html SOURCES bench/html.cpp DEPS zq_os)
zq_fuzz(NAME html_markup SOURCE fuzz/html_markup.cpp SEEDS fuzz/seeds/html_markup DEPS zq_os)
