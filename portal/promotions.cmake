# The promotion lists are read with libxml2, which the first list read opens: only its
# headers are built against. The lists and the notice files, both outside bytes, have fuzz
# targets and a benchmark.
find_package(LibXml2 REQUIRED)
target_include_directories(zq_portal SYSTEM PRIVATE ${LIBXML2_INCLUDE_DIRS})
target_compile_definitions(zq_portal PRIVATE ${LIBXML2_DEFINITIONS})
zq_fuzz(NAME promotion_list SOURCE fuzz/promotion_list.cpp SEEDS fuzz/seeds/promotion_list DEPS zq_portal)
zq_fuzz(NAME notice_file SOURCE fuzz/notice_file.cpp SEEDS fuzz/seeds/notice_file DEPS zq_portal)
zq_bench(NAME portal_lists SOURCES bench/portal_lists.cpp DEPS zq_portal zq_testing)
