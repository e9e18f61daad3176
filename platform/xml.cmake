# The XML tree: its fuzz target and a benchmark with libxml2 parsing the same bytes.
zq_fuzz(NAME simple_xml SOURCE fuzz/simple_xml.cpp SEEDS fuzz/seeds/simple_xml DEPS zq_platform)
if(ZQ_BENCH)
  find_package(LibXml2 REQUIRED)
  zq_bench(NAME simple_xml SOURCES bench/simple_xml.cpp DEPS zq_platform LibXml2::LibXml2)
endif()
