# HTML drawn by the program (os/html): litehtml lays out our own small pages, drawn
# with cairo and pango. The package's shared target names no include directory.
find_package(litehtml REQUIRED CONFIG)
find_path(ZQ_LITEHTML_INCLUDE litehtml.h PATH_SUFFIXES litehtml REQUIRED)
target_include_directories(zq_os SYSTEM PRIVATE ${ZQ_LITEHTML_INCLUDE})
target_link_libraries(zq_os PRIVATE litehtml)
