#pragma once

// What the program asks of its transfer helper (module/http_fetch.cpp) and what the helper
// answers, one hop at a time: libcurl and the TLS libraries live in the helper alone. Each
// message travels as a frame (a 32-bit little-endian length, then the message), so that
// one helper can serve several hops in turn; it ends when the program closes its socket.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os {

// One request, with no redirect followed.
struct FetchHop {
    std::string url;
    std::vector<std::string> headers; // "Name: value", cookies included
    std::string userAgent;
    std::string referrer;
    bool stopAfterHeaders { false }; // except after a redirect's headers when
    bool followsRedirects { false }; // the program follows redirects
    uint32_t connectTimeoutMs { 0 };
    uint32_t totalTimeoutMs { 0 };
    uint64_t maxBodyBytes { 0 };
};

// Its outcome. `error` holds an HttpError (http_client.h), `code` libcurl's code.
struct FetchOutcome {
    uint32_t error { 0 };
    int32_t code { 0 };
    std::string errorText;
    int32_t status { 0 };
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string redirectUrl; // where a redirect points, resolved against the hop's URL
};

std::string EncodeFetchHop(const FetchHop& hop);
std::optional<FetchHop> DecodeFetchHop(std::string_view bytes);
std::string EncodeFetchOutcome(const FetchOutcome& outcome);
std::optional<FetchOutcome> DecodeFetchOutcome(std::string_view bytes);

// The bytes of a frame's length, in front of its message.
inline constexpr size_t kFetchFrameHeaderBytes = 4;

// The frame of one message, and the size of the whole first frame of `received` once its
// length has arrived (nothing before that).
std::string FrameFetchMessage(std::string_view message);
std::optional<size_t> FetchFrameSize(std::string_view received);

// Writes every byte to the socket `fd` (both sides talk over a socket pair); false when
// the other side is gone. Never raises SIGPIPE.
bool SendWhole(int fd, std::string_view bytes);

} // namespace os
