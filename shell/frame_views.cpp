#include "shell/frame_views.h"

#include <array>
#include <mutex>

namespace {

// Registered at start-up, read by every frame thread.
std::mutex g_viewsLock;
std::array<std::function<std::unique_ptr<IRZFrameView>()>, static_cast<size_t>(RZViewKind::kCount)> g_views;

size_t Slot(RZViewKind kind)
{
    return static_cast<size_t>(kind);
}

} // namespace

void CRZMainViewShared::SetGameKey(uint32_t gameCode, uint32_t characterKey)
{
    os::MutexLock hold(m_mutex);
    m_gameCode = gameCode;
    m_characterKey = characterKey;
}

void CRZMainViewShared::GetGameKey(uint32_t& gameCode, uint32_t& characterKey) const
{
    os::MutexLock hold(m_mutex);
    gameCode = m_gameCode;
    characterKey = m_characterKey;
}

void CRZFrameViews::Set(RZViewKind kind, Builder builder)
{
    std::lock_guard lock(g_viewsLock);
    g_views.at(Slot(kind)) = std::move(builder);
}

std::unique_ptr<IRZFrameView> CRZFrameViews::Make(RZViewKind kind)
{
    Builder builder;
    {
        std::lock_guard lock(g_viewsLock);
        builder = g_views.at(Slot(kind));
    }
    return builder ? builder() : nullptr;
}

bool CRZFrameViews::IsRegistered(RZViewKind kind)
{
    std::lock_guard lock(g_viewsLock);
    return static_cast<bool>(g_views.at(Slot(kind)));
}

void CRZFrameViews::Clear()
{
    std::lock_guard lock(g_viewsLock);
    for (auto& builder : g_views)
        builder = nullptr;
}
