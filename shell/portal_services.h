#pragma once

// What the window manager's openers need of the portal content above the shell: the
// toast queue, the current hot clip, the game descriptors and the game information
// table. The portal registers its implementation at start-up; until then toasts are
// dropped, there is no hot clip, no game has a profile page, a server list or guilds,
// and no server name is known.

#include "shell/url_table.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CSkinCtrl;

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

struct RZAdToastItem {
    int32_t kind { 0 };
    uintptr_t imageRecord { 0 };
    std::u16string link;
    std::u16string text;
    int32_t value { 0 };
};

class IRZPortalServices {
public:
    virtual ~IRZPortalServices() = default;

    // The toast queue takes the item.
    virtual void EnqueueGameToast(std::unique_ptr<RZGameToastItem> item) = 0;
    virtual void EnqueueAdToast(std::unique_ptr<RZAdToastItem> item) = 0;

    // The current hot clip: its link, image address and log parameters (empty when none).
    virtual bool HasHotClip() = 0;
    virtual std::u16string GetHotClipLinkUrl() = 0;
    virtual std::u16string GetHotClipImageUrl() = 0;
    virtual std::u16string GetHotClipCloseLog() = 0;
    virtual std::u16string GetHotClipPauseLog() = 0;

    // The profile page of a game user: the page's table entry (null when the game has no
    // descriptor) and its address in `address`.
    virtual std::shared_ptr<const RZUrlInfo> BuildProfileUrl(
        uint32_t gameCode, std::span<char16_t> address, const char16_t* id, int32_t value)
        = 0;
    virtual bool HasServerList(uint32_t gameCode) = 0;
    virtual bool HasGuild(uint32_t gameCode) = 0;
    // The server code of a leading bracketed server name, -1 when none or unknown.
    virtual int32_t GetServerCodeFromQualifiedName(uint32_t gameCode, std::u16string_view name) = 0;
    // The name without a known leading bracketed server name.
    virtual std::u16string StripServerPrefix(uint32_t gameCode, std::u16string_view name) = 0;
};

// Returns the services replaced; null unregisters.
IRZPortalServices* SetPortalServices(IRZPortalServices* services);
IRZPortalServices* GetPortalServices();
