# System information, logs and the report uploader.
zq_fuzz(NAME file_version SOURCE fuzz/file_version.cpp SEEDS fuzz/seeds/file_version DEPS zq_platform)
