#pragma once

// What the portal announces on the screen, in one place: the kinds and contents of the
// game toasts and the advertising toasts, the games' toast pictures, and the sink that
// queues the toasts. The portal services are the sink once installed (tests put in their
// own); without a sink toasts are dropped.

#include "stream/records/user_records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CSkinCtrl;
namespace os {
class Image;
}

// The kinds of game toast: what raised it, which decides its event image and what a click
// on it does.
enum RZGameToastKind : int32_t {
    kRZToastFriendOnline = 1,
    kRZToastChatMessage = 2, // the first message of a chat session
    kRZToastLevelUp = 3,
    kRZToastLicence = 4,
    kRZToastGameStart = 5,
    kRZToastPvpLevelUp = 6,
    kRZToastNoticeClear = 7, // custom notices
    kRZToastNoticeItem = 8,
    kRZToastDungeonGradeUp = 9,
    kRZToastJobChange = 10,
};

// What a click on a game toast acts on: the friend (kinds 1, 3 to 6, 9 and 10) or the
// chat session (kind 2); nothing for the custom notices (kinds 7 and 8).
struct RZGameToastData {
    std::unique_ptr<CRZFriendInfoRecord> friendRecord;
    std::optional<uint32_t> chatSerialKey;
};

// One game toast: what it shows and what a click on it acts on.
struct RZGameToastItem {
    int32_t kind { 0 }; // an RZGameToastKind
    std::u16string name;
    std::u16string line1;
    std::u16string line2;
    std::u16string line3;
    CSkinCtrl* gameImage { nullptr }; // shared skin images: borrowed
    CSkinCtrl* eventImage { nullptr };
    RZGameToastData data;
};

// One advertising toast: its kind (2 an event promotion), its picture (shared with the
// advertising manager, none when null), the page it opens and its close-log parameter.
struct RZAdToastItem {
    int32_t kind { 0 };
    std::shared_ptr<const os::Image> image;
    std::u16string link;
    std::u16string text;
};

// The shared skin pictures a game's toasts show, as its descriptor names them: its toast
// picture (the portal's when it has none), and the picture of its start (none for the
// portal itself). Null when the skin has no such picture.
CSkinCtrl* GetGameToastImage(uint32_t gameCode);
CSkinCtrl* GetGameStartImage(uint32_t gameCode);

// Where toasts go; from any thread.
class IRZToastSink {
public:
    virtual ~IRZToastSink() = default;
    // The toast queue takes the item.
    virtual void EnqueueGameToast(std::unique_ptr<RZGameToastItem> item) = 0;
    virtual void EnqueueAdToast(std::unique_ptr<RZAdToastItem> item) = 0;
};

// Returns the sink replaced; null: toasts are dropped.
IRZToastSink* SetToastSink(IRZToastSink* sink);
IRZToastSink* GetToastSink();
