# Packets: zlib for compression and the Adler-32 checksums.
find_package(ZLIB REQUIRED)
target_link_libraries(zq_platform PUBLIC ZLIB::ZLIB)
zq_fuzz(NAME packet_reader SOURCE fuzz/packet_reader.cpp SEEDS fuzz/seeds/packet_reader DEPS zq_platform)
zq_bench(NAME packet SOURCES bench/packet_bench.cpp DEPS zq_platform)
