# HTTP on libcurl (os/http).
find_package(CURL REQUIRED)
target_link_libraries(zq_os PRIVATE CURL::libcurl)
# Set-Cookie values are outside bytes.
zq_fuzz(NAME cookie_jar SOURCE fuzz/cookie_jar.cpp SEEDS fuzz/seeds/cookie_jar DEPS zq_os)
