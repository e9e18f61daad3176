#pragma once

// What the window manager's openers need of the portal content above the shell: the
// current hot clip, the game descriptors and the game information table. The portal
// registers its implementation at start-up; until then there is no hot clip, no game
// has a profile page, a server list or guilds, and no server name is known.

#include "shell/url_table.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class IRZPortalServices {
public:
    virtual ~IRZPortalServices() = default;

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
