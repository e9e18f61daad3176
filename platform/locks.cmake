# Locks, shared memory and the lock watcher.
zq_bench(NAME locks SOURCES bench/lock_bench.cpp DEPS zq_platform)
