# Message queues and loops: posting and handling on one thread, and posts, bursts and
# sends between threads beside a mutex-and-condition-variable queue and an eventfd.
zq_bench(NAME messages SOURCES bench/messages.cpp DEPS zq_os)
