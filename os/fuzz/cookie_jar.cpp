// Set-Cookie values come from any server: feeds them to the jar and reads back.
// Input: a URL line, then one Set-Cookie value per line.
#include "os/http/cookie_jar.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string_view url = input.substr(0, newline);
    input = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    os::CookieJar jar;
    while (!input.empty()) {
        const size_t end = input.find('\n');
        jar.Set(url, input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    (void)jar.Get(url);
    (void)jar.Get(url, "a");
    return 0;
}
