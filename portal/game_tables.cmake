# The game tables' first use from two threads at once, as the process's first lookups.
if(TARGET portal_tests)
  add_test(NAME portal_tables_first_use COMMAND portal_tests --gtest_filter=GameTablesFirstUse.*)
  set_tests_properties(portal_tables_first_use PROPERTIES LABELS "portal;threads")
endif()
