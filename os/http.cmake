# HTTP on libcurl (os/http).
find_package(CURL REQUIRED)
target_link_libraries(zq_os PRIVATE CURL::libcurl)
