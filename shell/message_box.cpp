#include "shell/message_box.h"

#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "skin/controls/label_ctrl.h"
#include "skin/guide_ctrl.h"

namespace {

// OK's left edge from the middle of a notice: centres the one button.
constexpr int32_t kNoticeOkOffset = -23;

} // namespace

void CRZMessageBoxPane::SetKind(int32_t kind)
{
    CSkinCtrl* ok = FindChild(u"btn_ok");
    CSkinCtrl* cancel = FindChild(u"btn_cancel");
    auto* middle = FindChild<CSkinGuideCtrl>(u"middle_anchor");
    m_kind = kind;
    const os::WindowId frame = GetFrameWindow();
    if (kind == 1) {
        if (cancel)
            cancel->SetFlag(kSkinVisible, SkinFlagState::Clear);
        if (ok && middle)
            ok->LeftAnchor().SetRelative(kNoticeOkOffset, &middle->GuideAnchor());
        if (frame)
            os::SetCaption(frame, u"ZelvoQuil 안내");
    } else if (kind == 2) {
        if (frame)
            os::SetCaption(frame, u"ZelvoQuil 확인");
    }
}

void CRZMessageBoxPane::SetText(const char16_t* text)
{
    if (auto* content = FindChild<CSkinTextCtrl>(u"txt_content"))
        content->SetText(text, SkinRepaint::Now);
}

void CRZMessageBoxPane::GetTextSize(int32_t& width, int32_t& height) const
{
    width = 0;
    height = 0;
    if (auto* content = FindChild<CSkinTextCtrl>(u"txt_content"))
        content->MeasureText(width, height, 0);
}

void CRZMessageBoxPane::Answer(os::WParam answer) const
{
    if (const os::WindowId frame = GetFrameWindow())
        os::Post(frame, os::kMsgClose, answer);
}

void CRZMessageBoxPane::OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous)
{
    const bool altDown = (os::GetKeyState(os::kVkMenu) & 0x8000) != 0;
    if (virtualKey == os::kVkEscape || (virtualKey == os::kVkF4 && altDown))
        Answer(kMessageBoxAnswerCancel);
    else
        CSkinPane::OnKeyDown(virtualKey, repeat, scanCode, extended, previous);
}

void CRZMessageBoxPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code == kSkinNotifyClicked && sender) {
        const std::u16string& name = sender->GetName();
        if (name == u"btn_ok")
            Answer(kMessageBoxAnswerOk);
        else if (name == u"btn_cancel" || name == u"btn_close")
            Answer(kMessageBoxAnswerCancel);
    }
    CSkinPane::OnNotify(code, sender, value);
}

CRZMessageBoxView::CRZMessageBoxView() { }

void CRZMessageBoxView::SetContent(const char16_t* text, int32_t kind)
{
    if (CRZMessageBoxPane* pane = m_pane.Get()) {
        pane->SetKind(kind);
        pane->SetText(text);
    }
}

void CRZMessageBoxView::GetTextSize(int32_t& width, int32_t& height) const
{
    width = 0;
    height = 0;
    if (CRZMessageBoxPane* pane = m_pane.Get())
        pane->GetTextSize(width, height);
}

os::LResult CRZMessageBoxView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
    m_host.SetWindowKind(kSkinWindowLayered);
    m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZMessageBoxPane>(), u"messagebox_pane");
    if (CRZMessageBoxPane* pane = m_pane.Get()) {
        m_host.StartShowAnimation(pane, kSkinAnimFadeIn, 10, 0);
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    }
    return 0;
}

os::LResult CRZMessageBoxView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (CRZMessageBoxPane* pane = m_pane.Get())
        pane->Destroy();
    return CSkinAlphaView::OnDestroy(message, wParam, lParam, handled);
}

os::LResult CRZMessageBoxView::OnKey(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    // A new press answers; the repeats of an Enter held since before the box opened (the
    // one that caused the question) do not, nor does one released before it opened.
    constexpr os::LParam kWasDown = os::LParam { 1 } << 30;
    if (wParam == os::kVkReturn && message == os::kMsgKeyDown && !(lParam & kWasDown)) {
        if (const os::WindowId frame = os::GetParent(m_hWnd))
            os::Post(frame, os::kMsgClose, kMessageBoxAnswerOk);
    }
    return CSkinAlphaView::OnKey(message, wParam, lParam, handled);
}
