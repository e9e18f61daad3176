#include "views/conversation/chat_view_base.h"

#include "os/ui/input.h"
#include "os/ui/window.h"
#include "stream/wide_text.h"
#include "views/conversation/emoticons.h"

#include <array>

os::Region ChatWindowRegion(int32_t r, int32_t b)
{
    os::Region region(0, 0, r + 1, b + 1);
    // One-pixel runs (x, y, width) cut out of each corner, row by row.
    const std::array<std::array<int32_t, 3>, 20> runs { { { 0, 0, 5 }, { 0, 1, 3 }, { 0, 2, 2 }, { 0, 3, 1 },
        { 0, 4, 1 }, { 0, b - 5, 1 }, { 0, b - 4, 1 }, { 0, b - 3, 2 }, { 0, b - 2, 3 }, { 0, b - 1, 5 },
        { r - 5, 0, 5 }, { r - 3, 1, 3 }, { r - 2, 2, 2 }, { r - 1, 3, 1 }, { r - 1, 4, 1 }, { r - 1, b - 5, 1 },
        { r - 1, b - 4, 1 }, { r - 2, b - 3, 2 }, { r - 3, b - 2, 3 }, { r - 5, b - 1, 5 } } };
    for (const auto& [x, y, width] : runs)
        region.Exclude(x, y, width, 1);
    // The first rectangle reaches a pixel past the window on the right and below.
    region.Intersect(0, 0, r, b);
    return region;
}

CRZChatViewBase::CRZChatViewBase() = default;

CRZChatViewBase::~CRZChatViewBase() = default;

os::WindowId CRZChatViewBase::FrameWindow() const
{
    return m_hWnd ? os::GetParent(m_hWnd) : 0;
}

os::LResult CRZChatViewBase::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinView::OnCreate(message, wParam, lParam, handled);
    if (m_pane.Get())
        return 0;
    m_pane = CSkinCtrl::CreateFromTemplate(m_host, MakePane(), GetTemplateName());
    FillFrame();
    if (CRZChatPaneBase* pane = m_pane.Get())
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    return 0;
}

os::LResult CRZChatViewBase::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (CRZChatPaneBase* pane = m_pane.Get()) {
        pane->ProcessDestroyMsg();
        pane->Destroy();
    }
    return CSkinView::OnDestroy(message, wParam, lParam, handled);
}

os::LResult CRZChatViewBase::OnSize(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    const os::LResult result = CSkinView::OnSize(message, wParam, lParam, handled);
    if (const os::WindowId frame = FrameWindow()) {
        const os::Rect client = os::GetClientRect(frame);
        SetFrameRegion(ChatWindowRegion(client.Width(), client.Height()));
    }
    return result;
}

bool CRZChatViewBase::IsOurs(os::WindowId window) const
{
    const os::WindowId frame = FrameWindow();
    for (os::WindowId at = window; at; at = os::GetParent(at)) {
        if (at == m_hWnd || at == frame)
            return true;
    }
    return false;
}

bool CRZChatViewBase::PreTranslateMessage(os::Message& message)
{
    // The display follows a key-down of Enter with its character: once the pane took
    // the key (and sent the message), the character must not put a line break into the
    // emptied input.
    if (message.message == os::kMsgChar && m_dropEnterCharacter) {
        m_dropEnterCharacter = false;
        if (message.wParam == u'\r')
            return true;
    }
    if (message.message == os::kMsgKeyDown && IsOurs(message.window)) {
        m_dropEnterCharacter = false;
        if (CRZChatPaneBase* pane = m_pane.Get(); pane && pane->PreTranslateMessage(message)) {
            m_dropEnterCharacter = message.wParam == os::kVkReturn;
            return true;
        }
    }
    return CSkinView::PreTranslateMessage(message);
}

bool CRZChatViewBase::ProcessWindowMessage(
    os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam, os::LResult& result, uint32_t mapId)
{
    if (mapId == 0) {
        switch (message) {
        case os::kMsgSetFocus:
            if (CRZChatPaneBase* pane = m_pane.Get())
                pane->SetFocusToInput();
            result = 0;
            return true;
        case WM_RZ_EVENT:
            OnEventMessage(static_cast<uint32_t>(wParam), reinterpret_cast<const void*>(lParam));
            result = 0;
            return true;
        case WM_RZ_INSERTEMOTICON:
            if (CRZChatPaneBase* pane = m_pane.Get())
                pane->InsertEmoticon(static_cast<int>(wParam), static_cast<int>(lParam));
            result = 0;
            return true;
        default: break;
        }
    }
    return CSkinView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
}

void CRZChatViewBase::ShowReceived(const CRZChatMessageRecord& message, bool notice)
{
    CRZChatPaneBase* pane = m_pane.Get();
    const std::u16string_view text = RZWideView(message.m_text);
    if (!notice && !text.empty()) {
        const os::WindowId frame = FrameWindow();
        if (frame && os::GetForegroundWindow() != frame)
            os::FlashWindow(frame);
        if (pane)
            pane->AddChatMessage(RZWideView(message.m_senderName), RZWideView(message.m_fontTag), text);
    } else if (notice && !text.empty() && pane) {
        pane->AddNotice(text);
    }
    if (pane)
        pane->OnChatMessage(message, !notice);
}
