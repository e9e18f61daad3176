# The built-in page table is compiled into the program from resources/.
set(zq_url_table ${PROJECT_SOURCE_DIR}/resources/url_table.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zq_url_table})
file(READ ${zq_url_table} ZQ_URL_TABLE)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/url_table_resource.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/url_table_resource.cpp
  @ONLY)
target_sources(zq_shell PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/url_table_resource.cpp)

zq_fuzz(NAME url_table SOURCE fuzz/url_table.cpp SEEDS fuzz/seeds/url_table DEPS zq_shell zq_testing)
