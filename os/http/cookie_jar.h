#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The process's own cookie store, shared by the HTTP clients that ask for it and
// by the program's cookie read and write. Kept in memory only: nothing is written
// to disk. Domain, path, expiry and the secure flag are honoured; a server may set
// a cookie only for its own host or a domain that contains it.
class CookieJar {
public:
    // Stores what a Set-Cookie header for that URL says ("name=value; Path=/; ...").
    // False when the URL or the cookie cannot be read or the domain is not allowed.
    // A cookie whose expiry has passed removes the one it names.
    bool Set(std::string_view url, std::string_view setCookie);
    // "a=1; b=2": the cookies that a request to the URL carries, longest path first;
    // with a name, only the cookies of that name. Empty when there is none.
    std::string Get(std::string_view url, std::string_view name = {}) const;
    void Clear();

private:
    struct Cookie {
        std::string name;
        std::string value;
        std::string domain; // lower case, no leading dot
        bool hostOnly { true };
        std::string path;
        bool secure { false };
        int64_t expiresMs { -1 }; // -1: for the life of the process
    };
    mutable std::mutex m_lock;
    std::vector<Cookie> m_cookies; // in creation order
};

CookieJar& ProcessCookies();

} // namespace os
