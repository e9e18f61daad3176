// The tray icon of the main pane: its pictures, cut from the skin's tray strips, and the
// notice animation that blinks it.

#include "views/main/main_pane.h"

#include "client/client.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/ui/system.h"
#include "protocol/status.h"
#include "shell/frame_requests.h"
#include "skin/controls/image_ctrl.h"
#include "skin/host_ctrl.h"
#include "skin/resource_manager.h"

const uint32_t kTrayAnimation[kTrayAnimationModes][kTrayAnimationFrames] = {
    { 211, 212, 213, 214, 215, 216, 215, 216, 215, 216, 217, 218, 219, 219 },
    { 231, 232, 233, 234, 235, 236, 235, 236, 235, 236, 237, 238, 239, 239 },
    { 221, 222, 223, 224, 225, 226, 225, 226, 225, 226, 227, 228, 229, 229 },
    { 241, 242, 243, 244, 245, 246, 245, 246, 245, 246, 247, 248, 249, 249 },
};

uint32_t TrayIconOfStatus(uint32_t status)
{
    switch (AsStatus(status)) {
    case RZStatus::Online:
    case RZStatus::LoggingIn: return kTrayIconOnline;
    case RZStatus::Busy: return kTrayIconBusy;
    case RZStatus::Away: return kTrayIconAway;
    default: return kTrayIconOffline;
    }
}

namespace {

constexpr uint32_t kTrayAnimationMs = 200;
constexpr char16_t kTrayTip[] = u"ZelvoQuil";

// The shared picture of a status or an animation frame: a tray icon id names a row
// (its tens) and a cell (its units) of the skin's tray strips.
const os::Image* SharedImage(const char16_t* name)
{
    auto* image = dynamic_cast<CSkinImageCtrl*>(CSkinResourceManager::GetInstance()->FindSharedResource(name));
    return image ? image->GetImage() : nullptr;
}

const char16_t* TrayStripName(uint32_t iconId, int& cell)
{
    cell = 0;
    switch (iconId) {
    case kTrayIconOnline: return u"img_tray_online";
    case kTrayIconBusy: return u"img_tray_busy";
    case kTrayIconAway: return u"img_tray_away";
    case kTrayIconOffline: return u"img_tray_offline";
    default: break;
    }
    cell = static_cast<int>(iconId % 10) - 1;
    if (cell < 0)
        return nullptr;
    switch (iconId / 10) {
    case 21: return u"img_tray_blink_login";
    case 22: return u"img_tray_blink_message";
    case 23: return u"img_tray_blink_note";
    case 24: return u"img_tray_blink_guild";
    default: return nullptr;
    }
}

} // namespace

std::shared_ptr<const os::Bitmap> CRZMainPane::TrayPicture(uint32_t iconId)
{
    if (auto it = m_trayPictures.find(iconId); it != m_trayPictures.end())
        return it->second;
    int cell = 0;
    const char16_t* name = TrayStripName(iconId, cell);
    const os::Image* strip = name ? SharedImage(name) : nullptr;
    if (!strip || strip->Height() <= 0)
        return nullptr;
    const int size = strip->Height();
    if ((cell + 1) * size > strip->Width())
        return nullptr;
    auto picture = std::make_shared<os::Bitmap>(size, size);
    {
        os::Graphics graphics(*picture);
        graphics.DrawImage(strip->Current(), os::RectF(0, 0, static_cast<float>(size), static_cast<float>(size)),
            os::RectF(static_cast<float>(cell * size), 0, static_cast<float>(size), static_cast<float>(size)));
    }
    m_trayPictures[iconId] = picture;
    return picture;
}

void CRZMainPane::AddTrayIcon(bool add)
{
    const os::WindowId window = ViewWindow();
    if (!window)
        return;
    if (!add) {
        if (m_trayAdded)
            os::TrayRemove(window, kTrayIconUid);
        m_trayAdded = false;
        return;
    }
    os::TrayIcon icon { window, kTrayIconUid, WM_RZ_TRAYNOTIFY, kTrayTip, TrayPicture(m_trayIconId) };
    // The tray came back: the icon is new there.
    os::TrayRemove(window, kTrayIconUid);
    m_trayAdded = os::TrayAdd(icon);
}

void CRZMainPane::SetTrayIcon(uint32_t iconId)
{
    m_trayIconId = iconId;
    const os::WindowId window = ViewWindow();
    if (!window || !m_trayAdded)
        return;
    os::TrayChange({ window, kTrayIconUid, WM_RZ_TRAYNOTIFY, kTrayTip, TrayPicture(iconId) });
}

void CRZMainPane::StartTrayAnimation(int mode)
{
    if (mode < 0 || mode >= kTrayAnimationModes)
        return;
    if (!m_animTimer)
        m_animTimer = SetTimer(kTimerTrayAnimation, kTrayAnimationMs, SkinTimerKind::Repeating);
    m_animFrame = 0;
    m_animMode = mode;
}
void CRZMainPane::StepTrayAnimation(uint32_t timerId)
{
    if (m_animFrame < kTrayAnimationFrames) {
        SetTrayIcon(kTrayAnimation[m_animMode][m_animFrame]);
        ++m_animFrame;
        return;
    }
    KillTimer(timerId);
    m_animTimer = 0;
    m_animFrame = 0;
    SetTrayIcon(TrayIconOfStatus(CRZClient::GetInstance().GetMyStatus()));
}
