#pragma once

#include "os/ui/messages.h"
#include "portal/announcements.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CSkinCtrl;
namespace os {
class Image;
}

// Counts a request as on its way to the screen: from the moment the toast queue posts it
// until the request is destroyed, which its target does once the toast's window is open
// (and counted as open). The queue adds these to the open toasts, so the other kind waits
// for a toast whose window does not exist yet.
class RZToastInFlight {
public:
    RZToastInFlight() = default;
    explicit RZToastInFlight(std::shared_ptr<std::atomic<int32_t>> count);
    ~RZToastInFlight();
    RZToastInFlight(RZToastInFlight&& other) noexcept = default;
    RZToastInFlight& operator=(RZToastInFlight&& other) noexcept;
    RZToastInFlight(const RZToastInFlight&) = delete;
    RZToastInFlight& operator=(const RZToastInFlight&) = delete;

private:
    std::shared_ptr<std::atomic<int32_t>> m_count;
};

// One game toast on its way: a friend's game event, the first message of a chat or a
// custom notice.
struct RZGameToastRequest : RZGameToastItem {
    RZToastInFlight inFlight; // set by the toast queue
};

// One advertising toast: what it shows and what it opens and logs.
struct RZAdToastContent {
    int32_t kind { 1 }; // 2 for an event promotion
    std::shared_ptr<const os::Image> image; // shared with its manager: alive while a toast shows it
    std::u16string link;
    std::u16string closeLogParameter;
};

// One advertising toast on its way.
struct RZAdToastRequest : RZAdToastContent {
    RZToastInFlight inFlight; // set by the toast queue
};
