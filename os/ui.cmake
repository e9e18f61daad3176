# Message queues and loops: a benchmark of posting and handling, and of sends
# between threads beside a plain condition-variable ping-pong.
zq_bench(NAME messages SOURCES bench/messages.cpp DEPS zq_os)
