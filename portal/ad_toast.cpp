#include "portal/ad_toast.h"

#include "os/base/clock.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "portal/web_log.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "skin/host_ctrl.h"

#include <algorithm>

CRZAdToastPane::CRZAdToastPane()
    : CRZToastPane(RZToastStack::kAd)
{
}

CRZAdToastPane::~CRZAdToastPane() = default;

void CRZAdToastPane::SetData(Content content)
{
    m_content = std::move(content);
}

void CRZAdToastPane::OnAttach(CSkinElement* element)
{
    CRZToastPane::OnAttach(element); // places the window (FitWindow)
    StartPhaseTimer(kTimerSlideIn, kFrameMs, SkinTimerKind::Repeating);
    m_background = FindChild(u"img_panel_bg");
    m_imageRegion = m_background ? m_background->FindChild(u"rgn_ad_image") : nullptr;
    ShowRows(0);
    if (m_background)
        m_background->SetFlag(kSkinVisible, SkinFlagState::Set);
    if (CSkinCtrl* close = FindChild(m_content.kind == 2 ? u"btn_close_event" : u"btn_close")) {
        close->SetFlag(kSkinVisible, SkinFlagState::Set);
        close->SetFlag(kSkinPaintLate, SkinFlagState::Set);
    }
    SetFlag(kSkinOverlay, SkinFlagState::Set);
}

void CRZAdToastPane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (timerId != m_currentTimer)
        return;
    const int32_t p = Progress();
    switch (userValue) {
    case kTimerSlideIn:
        ShowRows(p * m_windowHeight / 100);
        if (p >= 100) {
            const uint32_t slide = m_currentTimer;
            m_currentTimer = SetTimer(kTimerHold, kHoldMs, SkinTimerKind::OneShot);
            KillTimer(slide);
        }
        break;
    case kTimerHold: StartPhaseTimer(kTimerSlideOut, kFrameMs, SkinTimerKind::Repeating); break;
    case kTimerSlideOut: {
        const int32_t rows = (100 - p) * m_windowHeight / 100;
        ShowRows(rows);
        if (rows <= 0) {
            KillTimer(m_currentTimer);
            m_currentTimer = 0;
            PostClose();
        }
        break;
    }
    default: break;
    }
}

void CRZAdToastPane::DrawOverlay(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    if (!m_content.image || !m_imageRegion || !m_background || !(m_background->GetFlags() & kSkinVisible))
        return;
    // The picture at its own size, on the region's bottom edge.
    const CSkinRect region = m_imageRegion->GetRect();
    const float width = static_cast<float>(m_content.image->Width());
    const float height = static_cast<float>(m_content.image->Height());
    graphics.DrawImage(m_content.image->Current(),
        os::RectF(static_cast<float>(region.x), static_cast<float>(region.y + region.height) - height, width, height),
        os::RectF(0, 0, width, height));
}

void CRZAdToastPane::OnMouseLButtonDown(uint32_t, int32_t, int32_t)
{
    if (!m_content.link.empty())
        if (const std::u16string url = CompletePortalLink(m_content.link); !url.empty())
            CRZWebLauncher::GetInstance().OpenUrl(url.c_str());
    PostClose();
}

void CRZAdToastPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    // An event promotion shows its own close button in place of the ordinary one.
    if (code != kSkinNotifyClicked || !sender
        || (sender->GetName() != u"btn_close" && sender->GetName() != u"btn_close_event"))
        return;
    if (!m_content.closeLogParameter.empty())
        CRZWebLog::GetInstance().Hit(WebLogUrl(kWebLogClosePath, m_content.closeLogParameter));
    PostClose();
}

void CRZAdToastPane::OnDestroy()
{
    m_content.image.reset();
    m_imageRegion = m_background = nullptr;
    CRZToastPane::OnDestroy(); // no longer counted
}
