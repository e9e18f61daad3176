#include "portal/portal_services.h"

#include "portal/game_descriptor.h"
#include "portal/hot_clip_manager.h"
#include "portal/toast_show_manager.h"

namespace {

const CRZGameDescriptorRegistry& Registry()
{
    return CRZGameDescriptorRegistry::GetInstance();
}

} // namespace

CRZPortalServices::CRZPortalServices(CRZToastShowManager& toasts, CRZHotClipManager& hotClips)
    : m_toasts(&toasts)
    , m_hotClips(&hotClips)
{
}

CRZToastShowManager& CRZPortalServices::Toasts() const
{
    return m_toasts ? *m_toasts : CRZToastShowManager::GetInstance();
}

CRZHotClipManager& CRZPortalServices::HotClips() const
{
    return m_hotClips ? *m_hotClips : CRZHotClipManager::GetInstance();
}

void CRZPortalServices::EnqueueGameToast(std::unique_ptr<RZGameToastItem> item)
{
    if (!item)
        return;
    auto request = std::make_unique<RZGameToastRequest>();
    static_cast<RZGameToastItem&>(*request) = std::move(*item);
    Toasts().Enqueue(std::move(request));
}

void CRZPortalServices::EnqueueAdToast(std::unique_ptr<RZAdToastItem> item)
{
    if (!item)
        return;
    auto request = std::make_unique<RZAdToastRequest>();
    request->kind = item->kind;
    request->image = std::move(item->image);
    request->link = std::move(item->link);
    request->closeLogParameter = std::move(item->text);
    Toasts().Enqueue(std::move(request));
}

bool CRZPortalServices::HasHotClip()
{
    return HotClips().HasHotClip();
}

std::u16string CRZPortalServices::GetHotClipLinkUrl()
{
    return HotClips().GetLinkUrl();
}

std::u16string CRZPortalServices::GetHotClipImageUrl()
{
    return HotClips().GetImageUrl();
}

std::u16string CRZPortalServices::GetHotClipCloseLog()
{
    return HotClips().GetCloseLogParameter();
}

std::u16string CRZPortalServices::GetHotClipPauseLog()
{
    return HotClips().GetPauseLogParameter();
}

std::shared_ptr<const RZUrlInfo> CRZPortalServices::BuildProfileUrl(
    uint32_t gameCode, std::span<char16_t> address, const char16_t* id, int32_t value)
{
    return Registry().BuildProfileUrl(gameCode, address, id ? id : u"", value != 0);
}

bool CRZPortalServices::HasServerList(uint32_t gameCode)
{
    return Registry().HasServerList(gameCode);
}

bool CRZPortalServices::HasGuild(uint32_t gameCode)
{
    return Registry().HasGuild(gameCode);
}

int32_t CRZPortalServices::GetServerCodeFromQualifiedName(uint32_t gameCode, std::u16string_view name)
{
    return Registry().GetServerCodeFromQualifiedName(gameCode, name);
}

std::u16string CRZPortalServices::StripServerPrefix(uint32_t gameCode, std::u16string_view name)
{
    return Registry().StripServerPrefix(gameCode, name);
}

namespace {

CRZPortalServices& ProcessServices()
{
    static CRZPortalServices services;
    return services;
}

} // namespace

void InstallPortalServices()
{
    SetPortalServices(&ProcessServices());
    SetToastSink(&ProcessServices());
}

void RemovePortalServices()
{
    // Services that someone else registered meanwhile stay.
    IRZPortalServices* previous = SetPortalServices(nullptr);
    if (previous != &ProcessServices())
        SetPortalServices(previous);
    IRZToastSink* previousSink = SetToastSink(nullptr);
    if (previousSink != &ProcessServices())
        SetToastSink(previousSink);
}
