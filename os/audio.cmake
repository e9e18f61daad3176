# Audio (os/audio): mp3 decoding with libmpg123, output on ALSA's default device.
pkg_check_modules(ZQ_AUDIO REQUIRED IMPORTED_TARGET libmpg123 alsa)
target_link_libraries(zq_os PRIVATE PkgConfig::ZQ_AUDIO)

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
