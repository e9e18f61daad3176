#include "views/conversation/emoticon_picker.h"

#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/ui/message_queue.h"
#include "skin/controls/image_ctrl.h"
#include "skin/host_ctrl.h"
#include "skin/resource_manager.h"
#include "views/conversation/emoticons.h"

namespace {

constexpr char16_t kPartSheet[] = u"img_emoticon_part";
constexpr char16_t kFullSheet[] = u"img_emoticon_full";
constexpr os::Argb kHoverFrame = 0xFF000000;

os::WindowId TopLevelOf(os::WindowId window)
{
    while (const os::WindowId parent = os::GetParent(window))
        window = parent;
    return window;
}

} // namespace

// ---- CRZEmoticonPane ----

CRZEmoticonPane::CRZEmoticonPane() = default;
CRZEmoticonPane::~CRZEmoticonPane() = default;

void CRZEmoticonPane::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    LoadSheet(kPartSheet);
}

os::WindowId CRZEmoticonPane::HolderWindow() const
{
    return m_host ? m_host->GetFrameHandle() : 0;
}

void CRZEmoticonPane::LoadSheet(const char16_t* name)
{
    auto* shared = dynamic_cast<CSkinImageCtrl*>(CSkinResourceManager::GetInstance()->FindSharedResource(name));
    const os::Image* picture = shared ? shared->GetImage() : nullptr;
    if (!picture)
        return;
    m_picture = picture;
    const int32_t w = picture->Width();
    const int32_t h = picture->Height();
    RightAnchor().SetAbsolute(LeftAnchor().GetValue() + w - 1);
    BottomAnchor().SetAbsolute(TopAnchor().GetValue() + h - 1);
    if (const os::WindowId holder = HolderWindow()) {
        const os::Rect at = os::GetWindowRect(holder);
        os::MoveWindow(holder, { at.left, at.top, at.left + w, at.top + h });
    }
}

void CRZEmoticonPane::SwitchToFull()
{
    m_full = 1;
    m_hover = -1;
    LoadSheet(kFullSheet);
    Invalidate();
}

int CRZEmoticonPane::CellAt(int32_t x, int32_t y) const
{
    if (!m_picture)
        return -1;
    const CSkinRect r = GetRect();
    x -= r.x;
    y -= r.y;
    if (x < 0 || y < 0 || x >= m_picture->Width() || y >= m_picture->Height())
        return -1;
    const int columns = m_full ? kRZFullColumns : kRZPartColumns;
    return x / kRZEmoticonCell + (y / kRZEmoticonCell) * columns;
}

void CRZEmoticonPane::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    if (!m_picture)
        return;
    const CSkinRect r = GetRect();
    graphics.DrawImage(m_picture->Current(), static_cast<float>(r.x), static_cast<float>(r.y));
    if (m_hover < 0)
        return;
    const int columns = m_full ? kRZFullColumns : kRZPartColumns;
    const float x = static_cast<float>(r.x + (m_hover % columns) * kRZEmoticonCell);
    const float y = static_cast<float>(r.y + (m_hover / columns) * kRZEmoticonCell);
    graphics.DrawRectangle(
        os::Pen { os::Brush(kHoverFrame), 1 }, os::RectF(x, y, kRZEmoticonCell - 1, kRZEmoticonCell - 1));
}

void CRZEmoticonPane::OnMouseMove(uint32_t, int32_t x, int32_t y)
{
    const int cell = CellAt(x, y);
    if (cell == m_hover)
        return;
    m_hover = cell;
    Invalidate();
}

void CRZEmoticonPane::OnMouseLeave()
{
    m_hover = -1;
    Invalidate();
}

void CRZEmoticonPane::OnMouseLButtonUp(uint32_t, int32_t x, int32_t y)
{
    const int cell = CellAt(x, y);
    if (cell < 0)
        return;
    m_selection = cell;
    if (!m_full && cell == kRZPartCells - 1) {
        SwitchToFull();
        return;
    }
    if (m_target)
        os::Post(m_target, WM_RZ_INSERTEMOTICON, static_cast<os::WParam>(m_full), cell);
    if (const os::WindowId holder = HolderWindow())
        os::Post(holder, os::kMsgClose);
}

// ---- CRZEmoticonView ----

void CRZEmoticonView::SetTargetWindow(os::WindowId window)
{
    m_target = window;
    if (m_pane)
        m_pane->SetTargetWindow(window);
}

bool CRZEmoticonView::ProcessWindowMessage(
    os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam, os::LResult& result, uint32_t mapId)
{
    if (mapId == 0 && message == os::kMsgKillFocus) {
        result = OnKillFocus();
        return true;
    }
    return CSkinView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
}

os::LResult CRZEmoticonView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinView::OnCreate(message, wParam, lParam, handled);
    if (!m_pane) {
        m_pane = CSkinCtrl::CreateAt(m_host, std::make_unique<CRZEmoticonPane>(), 0, 0, 0, 0);
        if (m_pane) {
            m_pane->SetFlag(kSkinVisible, SkinFlagState::Set);
            m_pane->SetTargetWindow(m_target);
        }
    }
    os::SetFocus(m_hWnd);
    return 0;
}

os::LResult CRZEmoticonView::OnKillFocus()
{
    if (const os::WindowId holder = os::GetParent(m_hWnd))
        os::Post(holder, os::kMsgClose);
    return 0;
}

// ---- CRZEmoticonHolderWnd ----

CRZEmoticonHolderWnd::~CRZEmoticonHolderWnd()
{
    if (m_frame)
        os::DestroyWindow(m_frame);
}

bool CRZEmoticonHolderWnd::Create(os::WindowId owner, os::Point at)
{
    if (m_frame)
        return false;
    m_frame = os::CreateWindow(
        *this, { .owner = owner ? TopLevelOf(owner) : 0, .rect = { at.x, at.y, at.x, at.y }, .visible = false });
    if (!m_frame)
        return false;
    const os::Rect client = os::GetClientRect(m_frame);
    if (!os::CreateWindow(m_view, { .parent = m_frame, .rect = client, .visible = true })) {
        os::DestroyWindow(m_frame);
        return false;
    }
    // The sheet sized the frame as the pane was built; the view follows.
    os::MoveWindow(m_view.GetHandle(), os::GetClientRect(m_frame));
    return true;
}

void CRZEmoticonHolderWnd::Show()
{
    if (m_frame)
        os::ShowWindow(m_frame, os::ShowCommand::Show);
    if (m_view.GetHandle())
        os::SetFocus(m_view.GetHandle());
}

os::LResult CRZEmoticonHolderWnd::OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam lParam)
{
    switch (message) {
    case os::kMsgSize:
        if (m_view.GetHandle())
            os::MoveWindow(m_view.GetHandle(), { 0, 0, os::LowWord(lParam), os::HighWord(lParam) });
        break;
    case os::kMsgClose: os::DestroyWindow(window); break;
    case os::kMsgNcDestroy: m_frame = 0; break;
    default: break;
    }
    return 0;
}
