# Per-user data protection (os/shell): libsodium's secretbox.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(zq_os PRIVATE PkgConfig::SODIUM)
