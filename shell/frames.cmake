# Opening a frame on a thread of its own until its first picture is on the headless screen.
zq_bench(NAME frames SOURCES bench/open_frame.cpp DEPS zq_shell zq_core zq_testing)
