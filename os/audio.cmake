# Audio (os/audio): mp3 decoding with libmpg123, output on ALSA's default device. Only
# their headers are built against: the libraries are opened when the first sound is
# decoded and the device first opened (os/base/lazy_library.h), not when the program starts.
pkg_check_modules(ZQ_AUDIO REQUIRED libmpg123 alsa)
target_include_directories(zq_os SYSTEM PRIVATE ${ZQ_AUDIO_INCLUDE_DIRS})
target_compile_options(zq_os PRIVATE ${ZQ_AUDIO_CFLAGS_OTHER})

# Sound files are outside bytes: a user may put anything in "sound/".
zq_fuzz(NAME mp3_decode SOURCE fuzz/mp3_decode.cpp SEEDS fuzz/seeds/mp3_decode DEPS zq_os)
# Every sound the build makes is a seed as well.
add_test(NAME fuzz_seeds_mp3_decode_sounds COMMAND fuzz_seeds_mp3_decode ${PROJECT_BINARY_DIR}/sound)
set_tests_properties(fuzz_seeds_mp3_decode_sounds PROPERTIES LABELS "os;fuzz")

# Decoding and mixing ten streams at once.
zq_bench(NAME audio SOURCES bench/audio.cpp DEPS zq_os)
if(TARGET bench_audio)
  target_compile_definitions(bench_audio PRIVATE ZQ_SOUND_DIR="${PROJECT_BINARY_DIR}/sound")
endif()
