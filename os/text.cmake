# Text encodings and the formatter: a fuzz target over the decoders and the
# formatter, and a benchmark of both. iconv comes with the C library.
zq_fuzz(NAME text SOURCE fuzz/text.cpp SEEDS fuzz/seeds/text DEPS zq_os)
zq_bench(NAME text SOURCES bench/text.cpp DEPS zq_os)
