#include "skin/view.h"

#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "skin/pane.h"

#include <array>

CSkinView::CSkinView() = default;

CSkinView::~CSkinView()
{
    m_host.Destroy();
}

void CSkinView::Redraw()
{
    m_host.Redraw(nullptr);
}

bool CSkinView::PreTranslateMessage(const os::Message& message) const
{
    return message.message == kSkinMsgImeNotify;
}

void CSkinView::FillFrame()
{
    if (const os::WindowId frame = os::GetParent(m_hWnd))
        os::MoveWindow(m_hWnd, os::GetClientRect(frame));
}

bool CSkinView::PostCloseOnKey(const os::Message& message, bool altF4)
{
    const bool escape = message.message == os::kMsgKeyDown && message.wParam == os::kVkEscape;
    const bool closeKeys = altF4 && message.message == kSkinMsgSysKeyDown && message.wParam == os::kVkF4;
    if (!escape && !closeKeys)
        return false;
    if (const os::WindowId frame = os::GetParent(m_hWnd))
        os::Post(frame, os::kMsgClose);
    return true;
}

os::Region SkinCardWindowRegion(int32_t w, int32_t h, int32_t bottomStep)
{
    os::Region region(0, 0, w + 1, h + 1);
    region.Exclude(0, 0, w + 1, 2);
    region.Exclude(0, h - 8, w + 1, 8);
    region.Exclude(0, 0, 5, h + 1);
    region.Exclude(w - 5, 0, 5, h + 1);
    // The card's corners, (x, y, width, height).
    const std::array<std::array<int32_t, 4>, 16> corners { { { 5, 2, 4, 1 }, { 5, 3, 2, 1 }, { 5, 4, 1, 1 },
        { 5, 5, 1, 1 }, { 5, h - 12, 1, 1 }, { 5, h - 11, 1, 1 }, { 5, h - 10, 2, 1 }, { 5, h - 9, bottomStep, 1 },
        { w - 9, 2, 4, 1 }, { w - 7, 3, 2, 1 }, { w - 6, 4, 1, 1 }, { w - 6, 5, 1, 1 }, { w - 6, h - 12, 1, 1 },
        { w - 6, h - 11, 1, 1 }, { w - 7, h - 10, 2, 1 }, { w - 5 - bottomStep, h - 9, bottomStep, 1 } } };
    for (const auto& [x, y, width, height] : corners)
        region.Exclude(x, y, width, height);
    // The first rectangle reaches a pixel past the window on the right and below.
    region.Intersect(0, 0, w, h);
    return region;
}

void CSkinView::SetFrameRegion(const os::Region& region)
{
    const os::WindowId frame = os::GetParent(m_hWnd);
    if (!frame)
        return;
    std::vector<os::Rect> rects;
    for (int i = 0; i < region.RectCount(); ++i) {
        const os::RectF r = region.RectAt(i);
        const int left = static_cast<int>(r.x);
        const int top = static_cast<int>(r.y);
        rects.push_back({ left, top, left + static_cast<int>(r.width), top + static_cast<int>(r.height) });
    }
    os::SetWindowRegion(frame, std::move(rects));
}

void CSkinView::KeepOnScreen()
{
    const os::WindowId frame = os::GetParent(m_hWnd);
    if (!frame)
        return;
    const os::Rect rect = os::GetWindowRect(frame);
    const os::Rect work = SkinAreaOrPrimaryWork(os::MonitorFromRect(rect).work);
    os::Rect moved = rect;
    if (rect.right > work.right) {
        moved.left = rect.left - rect.Width() - 1;
        moved.right = rect.left - 1;
    }
    if (rect.bottom > work.bottom) {
        moved.top = rect.top - rect.Height() - 1;
        moved.bottom = rect.top - 1;
    }
    if (moved != rect)
        os::MoveWindow(frame, moved);
}

os::LResult CSkinView::OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam)
{
    if (message == os::kMsgCreate)
        m_hWnd = window;
    // A tooltip of a window that goes while the mouse is over it would stay behind: no
    // leave comes any more.
    if (message == os::kMsgDestroy && m_host.GetWindowKind() == kSkinWindowLayered && m_host.GetHoverCtrl())
        HideSkinBubble();
    os::LResult result = 0;
    const bool handled = ProcessWindowMessage(window, message, wParam, lParam, result, 0);
    if (message == os::kMsgNcDestroy)
        m_hWnd = 0;
    // The default procedure of this window layer answers everything else with 0.
    return handled ? result : 0;
}

bool CSkinView::ProcessWindowMessage(
    os::WindowId, uint32_t message, os::WParam wParam, os::LParam lParam, os::LResult& result, uint32_t mapId)
{
    if (mapId != 0)
        return false;
    using Handler = os::LResult (CSkinView::*)(uint32_t, os::WParam, os::LParam, bool&);
    Handler handler = nullptr;
    switch (message) {
    case os::kMsgCreate: handler = &CSkinView::OnCreate; break;
    case os::kMsgDestroy: handler = &CSkinView::OnDestroy; break;
    case os::kMsgSize: handler = &CSkinView::OnSize; break;
    case os::kMsgPaint: handler = &CSkinView::OnPaint; break;
    case kSkinMsgEraseBkgnd: handler = &CSkinView::OnEraseBkgnd; break;
    case kSkinMsgSetCursor: handler = &CSkinView::OnSetCursor; break;
    case os::kMsgKeyDown:
    case os::kMsgKeyUp:
    case os::kMsgChar:
    case kSkinMsgSysKeyDown: handler = &CSkinView::OnKey; break;
    case os::kMsgImeStartComposition:
    case os::kMsgImeEndComposition:
    case os::kMsgImeComposition:
    case kSkinMsgImeNotify:
    case kSkinMsgImeChar: handler = &CSkinView::OnIme; break;
    case kSkinMsgCommand: handler = &CSkinView::OnCommand; break;
    case os::kMsgTimer: handler = &CSkinView::OnTimer; break;
    case os::kMsgMouseMove:
    case os::kMsgLButtonDown:
    case os::kMsgLButtonUp:
    case os::kMsgLButtonDblClk:
    case os::kMsgRButtonDown:
    case os::kMsgRButtonUp:
    case os::kMsgRButtonDblClk:
    case os::kMsgMouseWheel:
    case os::kMsgMouseLeave: handler = &CSkinView::OnMouse; break;
    default: return false;
    }
    bool handled = true;
    result = (this->*handler)(message, wParam, lParam, handled);
    return handled;
}

os::LResult CSkinView::Forwarded(int handledByHost, bool& handled)
{
    handled = handledByHost != 0;
    return handled ? 0 : 1;
}

os::LResult CSkinView::OnCreate(uint32_t, os::WParam, os::LParam, bool&)
{
    const os::Rect client = os::GetClientRect(m_hWnd);
    m_host.CreateAt(0, 0, client.Width(), client.Height());
    return 0;
}

os::LResult CSkinView::OnSize(uint32_t, os::WParam, os::LParam lParam, bool&)
{
    m_host.Move(0, 0, os::LowWord(lParam) & 0xFFFF, os::HighWord(lParam) & 0xFFFF, SkinRepaint::Later);
    if (auto* pane = dynamic_cast<CSkinPane*>(m_host.GetMainPane()))
        pane->OnWindowSized();
    return 0;
}

os::LResult CSkinView::OnPaint(uint32_t, os::WParam, os::LParam, bool&)
{
    m_host.Redraw(nullptr);
    return 0;
}

os::LResult CSkinView::OnTimer(uint32_t, os::WParam wParam, os::LParam, bool& handled)
{
    return Forwarded(m_host.DispatchTimer(static_cast<uint32_t>(wParam)), handled);
}

os::LResult CSkinView::OnCommand(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    return Forwarded(m_host.OnEditCommand(message, wParam, lParam), handled);
}

os::LResult CSkinView::OnMouse(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    return Forwarded(m_host.OnMouseMessage(message, wParam, lParam), handled);
}

os::LResult CSkinView::OnSetCursor(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    return Forwarded(m_host.OnSetCursorMessage(message, wParam, lParam), handled);
}

os::LResult CSkinView::OnKey(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    return Forwarded(m_host.OnKeyMessage(message, wParam, lParam), handled);
}

os::LResult CSkinView::OnIme(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    return Forwarded(m_host.OnImeMessage(message, wParam, lParam), handled);
}

CSkinAlphaView::CSkinAlphaView()
{
    m_host.SetWindowKind(kSkinWindowLayered);
}

os::LResult CSkinAlphaView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinView::OnCreate(message, wParam, lParam, handled);
    if (const os::WindowId frame = os::GetParent(m_hWnd)) {
        const os::Rect rect = os::GetWindowRect(frame);
        os::MoveWindow(m_hWnd, { 0, 0, rect.Width(), rect.Height() });
    }
    return 0;
}

os::LResult CSkinBubbleView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
    if (!m_bubblePane) {
        m_host.SetWindowKind(kSkinWindowLayeredNoTips);
        m_bubblePane = BuildPane<CSkinBubblePane>(u"bubble_pane", SkinVisibility::Shown);
    }
    if (!m_bubbleInfoPane)
        m_bubbleInfoPane = BuildPane<CSkinBubbleInfoPane>(u"bubbleinfo_pane", SkinVisibility::Hidden);
    return 0;
}

template <class T> T* CSkinBubbleView::BuildPane(const char16_t* templateName, SkinVisibility visibility)
{
    // A missing template has been reported, and the pane is gone.
    T* built = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<T>(), templateName);
    if (built)
        built->SetFlag(kSkinVisible, visibility == SkinVisibility::Shown ? SkinFlagState::Set : SkinFlagState::Clear);
    return built;
}

int CSkinBubbleView::ShowText(std::u16string_view text, int32_t x, int32_t y, os::WindowId above, bool topmost)
{
    const os::WindowId view = m_hWnd;
    if (!view)
        return 0;
    int shown = 0;
    const std::u16string copy(text);
    os::RunOnOwnerThread(view, [&] { shown = ShowTextHere(copy, x, y, above, topmost); });
    return shown;
}

int CSkinBubbleView::ShowTextHere(std::u16string_view text, int32_t x, int32_t y, os::WindowId above, bool topmost)
{
    const os::WindowId frame = os::GetParent(m_hWnd);
    if (!frame)
        return 0;
    os::ShowWindow(frame, os::ShowCommand::Hide);
    CSkinBubblePane* help = m_bubblePane.Get();
    CSkinBubbleInfoPane* info = m_bubbleInfoPane.Get();
    if (help)
        help->SetFlag(kSkinVisible, SkinFlagState::Clear);
    if (info)
        info->SetFlag(kSkinVisible, SkinFlagState::Clear);
    CSkinCtrl* pane = nullptr;
    if (!text.empty() && text.front() == u'~') {
        if (info) {
            info->SetTooltipText(std::u16string(text.substr(1)).c_str());
            info->ShowAt(x, y);
            pane = info;
        }
    } else if (help) {
        help->SetTooltipText(std::u16string(text).c_str());
        help->ShowAt(x, y);
        pane = help;
    }
    if (!pane)
        return 0;
    pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    Redraw();
    KeepOnScreen();
    // Above the window it explains, and staying there when that window comes forward.
    const bool aboveTopmost = above && os::GetZBand(above) == os::ZBand::Topmost;
    os::SetZBand(frame, topmost || aboveTopmost ? os::ZBand::Topmost : os::ZBand::Normal);
    os::KeepAbove(frame, above);
    os::ShowWindow(frame, os::ShowCommand::ShowNoActivate);
    return 1;
}
