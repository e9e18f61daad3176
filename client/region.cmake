# The CRC-32 partition of two editions is zlib's.
find_package(ZLIB REQUIRED)
target_link_libraries(zq_client PRIVATE ZLIB::ZLIB)
