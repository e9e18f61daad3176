# The promotion lists are read with libxml2; the lists and the notice files, both outside
# bytes, have fuzz targets and a benchmark.
find_package(LibXml2 REQUIRED)
target_link_libraries(zq_portal PRIVATE LibXml2::LibXml2)
zq_fuzz(NAME promotion_list SOURCE fuzz/promotion_list.cpp SEEDS fuzz/seeds/promotion_list DEPS zq_portal)
zq_fuzz(NAME notice_file SOURCE fuzz/notice_file.cpp SEEDS fuzz/seeds/notice_file DEPS zq_portal)
zq_bench(NAME portal_lists SOURCES bench/portal_lists.cpp DEPS zq_portal zq_testing)
