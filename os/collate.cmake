# Collation of texts by the user's locale (os/text/collate): ICU, whose data carries the
# collation of every language, so nothing depends on the locales a machine generated.
# Only its headers are built against: the first collator opens the library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZQ_ICU REQUIRED icu-i18n icu-uc)
target_include_directories(zq_os SYSTEM PRIVATE ${ZQ_ICU_INCLUDE_DIRS})
target_compile_options(zq_os PRIVATE ${ZQ_ICU_CFLAGS_OTHER})
