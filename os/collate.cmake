# Collation of texts by the user's locale (os/text/collate): ICU, whose data carries the
# collation of every language, so nothing depends on the locales a machine generated.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZQ_ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
target_link_libraries(zq_os PRIVATE PkgConfig::ZQ_ICU)
