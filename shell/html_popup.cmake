# The HTML popup's tests show its pages in real web views, which need an X server.
zq_desktop_tests(LABEL shell DEPS zq_shell zq_core zq_web_testing)
