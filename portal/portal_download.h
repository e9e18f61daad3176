#pragma once

#include "os/http/http_client.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Downloads of the portal content: one GET through a transfer that another thread may
// abort, bounded by a connection and a total time-out and a body size cap.
struct RZDownloadLimits {
    size_t maxBytes { 1u << 20 };
    uint32_t connectTimeoutMs { 10'000 };
    uint32_t totalTimeoutMs { 30'000 };
};

// True with the body of a 200 answer that arrived whole (a body cut short of its announced
// length fails), is not empty, and fits the cap.
bool DownloadBody(
    os::HttpTransfer& transfer, std::u16string_view url, const RZDownloadLimits& limits, std::string& body);
