#pragma once

#include "portal/announcements.h"
#include "shell/portal_services.h"

class CRZHotClipManager;
class CRZToastShowManager;

// What the window manager's openers need of the portal, answered by the portal's own
// parts: the hot-clip manager and the game descriptor registry (which answers a game
// without a descriptor from the game information table); and the toasts' sink, the
// toast queue: a game toast keeps its kind, its four texts (the name line and lines 1 to
// 3), its two images and what a click acts on; an advertising toast keeps its kind, its
// picture and its link, its text being the close-log parameter.
class CRZPortalServices final : public IRZPortalServices, public IRZToastSink {
public:
    // The process-wide managers, each looked up when first needed.
    CRZPortalServices() = default;
    // These managers instead (tests); they must outlive the services.
    CRZPortalServices(CRZToastShowManager& toasts, CRZHotClipManager& hotClips);

    void EnqueueGameToast(std::unique_ptr<RZGameToastItem> item) override;
    void EnqueueAdToast(std::unique_ptr<RZAdToastItem> item) override;

    bool HasHotClip() override;
    std::u16string GetHotClipLinkUrl() override;
    std::u16string GetHotClipImageUrl() override;
    std::u16string GetHotClipCloseLog() override;
    std::u16string GetHotClipPauseLog() override;

    // `value` other than 0 asks for the user's own page.
    std::shared_ptr<const RZUrlInfo> BuildProfileUrl(
        uint32_t gameCode, std::span<char16_t> address, const char16_t* id, int32_t value) override;
    bool HasServerList(uint32_t gameCode) override;
    bool HasGuild(uint32_t gameCode) override;
    int32_t GetServerCodeFromQualifiedName(uint32_t gameCode, std::u16string_view name) override;
    std::u16string StripServerPrefix(uint32_t gameCode, std::u16string_view name) override;

private:
    CRZToastShowManager& Toasts() const;
    CRZHotClipManager& HotClips() const;

    CRZToastShowManager* m_toasts { nullptr };
    CRZHotClipManager* m_hotClips { nullptr };
};

// At start-up, with the views: registers the process-wide portal services with the shell,
// and as the toasts' sink.
void InstallPortalServices();
// At shut-down, before the portal's workers stop: the shell has no portal services again,
// and toasts are dropped.
void RemovePortalServices();
