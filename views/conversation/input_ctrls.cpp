#include "views/conversation/input_ctrls.h"

#include "os/ui/messages.h"
#include "os/ui/system.h"
#include "skin/elements/element.h"
#include "skin/host_ctrl.h"

#include <algorithm>

namespace {

constexpr char16_t kInputFace[] = u"돋움체";
constexpr float kInputFontPixels = 12;
constexpr int32_t kInputInset = 2;

} // namespace

CRZInputEditCtrl::CRZInputEditCtrl(int32_t typeId)
{
    m_typeId = typeId;
    CSkinEditBase::SetFont(os::Font(kInputFace, kInputFontPixels, os::FontStyleRegular, os::FontUnit::Pixel));
    SetInset(kInputInset, kInputInset);
    SetBackColor(0xFFFFFFFF);
}

CRZInputEditCtrl::~CRZInputEditCtrl() = default;

int CRZInputEditCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || static_cast<int32_t>(element->m_typeId) != m_typeId || element->ClassType() != element->m_typeId)
        return 0;
    return CSkinCtrl::LoadProperties(element);
}

std::u16string CRZInputEditCtrl::GetText() const
{
    const std::u16string& text = CSkinEditBase::GetText();
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (char16_t c : text) {
        if (c == u'\n')
            out += u'\r';
        out += c;
    }
    return out;
}

void CRZInputEditCtrl::SetText(std::u16string_view text)
{
    CSkinMultiEditCtrl::SetText(SkinLineFeeds(text));
}

void CRZInputEditCtrl::AppendText(std::u16string_view text)
{
    CommitComposition();
    CSkinMultiEditCtrl::SetText(CSkinEditBase::GetText() + SkinLineFeeds(text));
    m_anchor = m_caret = m_text.size();
    m_caretState = kSkinCaretShown;
    SetFocus();
    Invalidate();
}

void CRZInputEditCtrl::Clear()
{
    const bool composing = GetInputState() == kSkinInputComposing;
    CSkinMultiEditCtrl::SetText(u"");
    m_caretState = kSkinCaretShown;
    if (composing)
        m_compositionTaken = true;
    Invalidate();
}

void CRZInputEditCtrl::SetFont(const os::Font& font, int repaint)
{
    CSkinEditBase::SetFont(font);
    if (repaint)
        Invalidate();
}

void CRZInputEditCtrl::SetFocus()
{
    if (m_host)
        m_host->SetFocusCtrl(this);
}

void CRZInputEditCtrl::SetLimit(int32_t n)
{
    m_limit = std::max(n, 0);
    SetLimitText(m_limit > 0 ? m_limit : -1);
}

void CRZInputEditCtrl::CommitComposition()
{
    if (GetInputState() != kSkinInputComposing)
        return;
    // Ending the composition outside of the input method's own messages: no text is
    // committed with it, so what shows stays as typed.
    CSkinEditBase::OnImeEndComposition();
    m_compositionTaken = true;
}

std::pair<size_t, size_t> CRZInputEditCtrl::ShownSelection() const
{
    if (GetCaretState() == kSkinCaretSelection)
        return Selection();
    const size_t caret = std::min(m_caret, m_text.size());
    return { caret, caret };
}

void CRZInputEditCtrl::OnImeStartComposition()
{
    m_compositionTaken = false;
    CSkinEditBase::OnImeStartComposition();
}

void CRZInputEditCtrl::OnImeComposition(uintptr_t wParam, intptr_t lParam)
{
    const bool result = (lParam & os::kImeResultString) != 0;
    if (result && m_compositionTaken) {
        m_compositionTaken = false;
        return;
    }
    m_compositionTaken = false;
    if (GetInputState() != kSkinInputComposing && !MayStartComposition())
        return;
    CSkinEditBase::OnImeComposition(wParam, lParam);
}

void CRZInputEditCtrl::OnImeEndComposition()
{
    m_compositionTaken = false;
    CSkinEditBase::OnImeEndComposition();
}

void CRZInputEditCtrl::OnFocusGained()
{
    // The first time the box is used, typing starts in Hangul; later the user's own
    // choice stays.
    if (!m_nativeModeSet) {
        m_nativeModeSet = true;
        os::ImeSetNativeMode(true);
    }
}

CRZChatEditCtrl::CRZChatEditCtrl()
    : CRZInputEditCtrl(kSkinTypeChatEdit)
{
}

CRZNoteEditCtrl::CRZNoteEditCtrl()
    : CRZInputEditCtrl(kSkinTypeNoteEdit)
{
}

void CRZNoteEditCtrl::SetSel(int32_t start, int32_t end)
{
    CommitComposition();
    m_anchor = Snap(static_cast<size_t>(std::max(start, 0)));
    m_caret = Snap(end < 0 ? m_text.size() : static_cast<size_t>(end));
    m_caretState = m_anchor != m_caret ? kSkinCaretSelection : kSkinCaretShown;
    Invalidate();
}

void CRZNoteEditCtrl::GetSel(int32_t& start, int32_t& end) const
{
    const auto [first, last] = ShownSelection();
    start = static_cast<int32_t>(first);
    end = static_cast<int32_t>(last);
}

bool CRZNoteEditCtrl::MayStartComposition() const
{
    if (m_limit <= 0)
        return true;
    const auto [first, last] = ShownSelection();
    return m_text.size() - (last - first) + 1 < static_cast<size_t>(m_limit);
}
