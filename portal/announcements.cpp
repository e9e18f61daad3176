#include "portal/announcements.h"

#include "portal/game_descriptor.h"
#include "protocol/game_catalogue.h"
#include "skin/resource_manager.h"

#include <atomic>

namespace {

std::atomic<IRZToastSink*> g_sink { nullptr };

CSkinCtrl* SharedImage(uint32_t gameCode, GameResourceKey key)
{
    const char16_t* name = CRZGameDescriptorRegistry::GetInstance().GetResourceName(gameCode, key);
    return name ? CSkinResourceManager::GetInstance()->FindSharedResource(name) : nullptr;
}

} // namespace

CSkinCtrl* GetGameToastImage(uint32_t gameCode)
{
    if (CSkinCtrl* image = SharedImage(gameCode, kGameToastImage))
        return image;
    return SharedImage(kRZHomePortalGameCode, kGameToastImage);
}

CSkinCtrl* GetGameStartImage(uint32_t gameCode)
{
    return gameCode == kRZHomePortalGameCode ? nullptr : SharedImage(gameCode, kGameStartImage);
}

IRZToastSink* SetToastSink(IRZToastSink* sink)
{
    return g_sink.exchange(sink);
}

IRZToastSink* GetToastSink()
{
    return g_sink.load();
}
