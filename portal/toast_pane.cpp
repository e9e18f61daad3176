#include "portal/toast_pane.h"

#include "os/base/clock.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"

#include <algorithm>

CRZToastPane::CRZToastPane(RZToastStack stack)
    : m_stack(stack)
{
}

CRZToastPane::~CRZToastPane() = default;

int CRZToastPane::OnSetCursor(int32_t, int32_t)
{
    os::SetCursorShape(os::CursorShape::Hand);
    return 1;
}

void CRZToastPane::OnDestroy()
{
    if (m_counted)
        --CRZWindowManager::GetInstance().OpenToasts(m_stack);
    m_counted = false;
    CSkinPane::OnDestroy();
}

void CRZToastPane::PlaceStacked()
{
    const os::WindowId frame = GetFrameWindow();
    if (!frame)
        return;
    const os::Rect work = SkinAreaOrPrimaryWork({});
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    const int32_t open = ++manager.OpenToasts(m_stack);
    m_counted = true;
    os::Point corner { work.right - m_windowWidth, work.bottom - m_windowHeight };
    if (open != 1) {
        const os::Point last = manager.GetLastToastCorner(m_stack);
        if (last.y - m_windowHeight >= work.top)
            corner = { last.x, last.y - m_windowHeight };
    }
    manager.SetLastToastCorner(m_stack, corner);
    os::SetZBand(frame, os::ZBand::Topmost);
    m_placed = { corner.x, corner.y, corner.x + m_windowWidth, corner.y + m_windowHeight };
    os::MoveWindow(frame, m_placed);
}

void CRZToastPane::StartPhaseTimer(uint32_t userValue, uint32_t intervalMs, SkinTimerKind kind)
{
    m_phaseStart = os::TickCount();
    m_currentTimer = SetTimer(userValue, intervalMs, kind);
}

int32_t CRZToastPane::Progress() const
{
    const uint32_t elapsed = os::TickCount() - m_phaseStart;
    return static_cast<int32_t>(std::min(elapsed, kPhaseMs) * 100 / kPhaseMs);
}

void CRZToastPane::ShowRows(int32_t rows)
{
    const os::WindowId frame = GetFrameWindow();
    if (!frame)
        return;
    const os::Rect rect = m_placed.IsEmpty() ? os::GetWindowRect(frame) : m_placed;
    os::MoveWindow(frame, { rect.left, rect.bottom - rows, rect.right, rect.bottom });
    Invalidate(); // a layered window shows the picture it is given, at its size
}

void CRZToastPane::PostClose()
{
    if (const os::WindowId frame = GetFrameWindow())
        os::Post(frame, os::kMsgClose);
}
