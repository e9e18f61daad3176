# The news popup's tests show its pages in real web views, which need an X server.
zq_desktop_tests(LABEL portal DEPS zq_portal zq_core zq_web_testing)
