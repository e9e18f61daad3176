#pragma once

#include "os/gfx/font.h"
#include "skin/controls/multi_edit_ctrl.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// The text boxes in which chat messages and notes are written: the skin's multi-line
// edit in "돋움체" at 12 pixels, whose input method starts in Hangul mode. Their text
// comes out with CR LF line ends (the histories turn exactly "\r\n" into line breaks)
// and goes in with either kind. A syllable still being composed is part of the text
// that GetText gives; clearing the box (after sending) keeps the input method from
// putting that syllable in again when it commits it later.
class CRZInputEditCtrl : public CSkinMultiEditCtrl {
public:
    ~CRZInputEditCtrl() override;

    // Accepts only elements of the control's own type; the element carries no fields.
    int LoadProperties(CSkinElement* element) override;

    // The whole text with CR LF line ends, a syllable being composed included.
    std::u16string GetText() const;
    // CR LF or LF line ends; the caret and the selection stay within the new text.
    void SetText(std::u16string_view text);
    // The current text followed by `text` becomes the text; the caret goes to its end
    // and the focus to the box. The limit does not apply, as for any text set.
    void AppendText(std::u16string_view text);
    void Clear();
    using CSkinEditBase::SetFont;
    void SetFont(const os::Font& font, int repaint);
    void SetFocus();
    // At most n characters (a line break counts one) can be typed, composed or pasted;
    // 0 or less: no limit. A paste takes as much as there is room for, never half of a
    // surrogate pair; without a limit it takes the whole text.
    void SetLimit(int32_t n);
    int32_t GetLimit() const { return m_limit; }
    // Ends a composition in progress: what was composed stays as typed.
    void CommitComposition();

    void OnImeStartComposition() override;
    void OnImeComposition(uintptr_t wParam, intptr_t lParam) override;
    void OnImeEndComposition() override;

protected:
    explicit CRZInputEditCtrl(int32_t typeId);
    void OnFocusGained() override;
    // Whether a composition may start now (the note refuses one in its last place).
    virtual bool MayStartComposition() const { return true; }
    // The selection that shows; the caret alone (first == end) when none does.
    std::pair<size_t, size_t> ShownSelection() const;

    int32_t m_limit { 0 };

private:
    // Set when we ended a composition that the input method still holds: the text it
    // commits for it next is already in (or was sent), and is dropped.
    bool m_compositionTaken { false };
    bool m_nativeModeSet { false };
};

// The input of the chat, guild chat and clan chat windows (skin type 32, "edit_chat").
// The chat panes set no limit: a message is cut when it is sent.
class CRZChatEditCtrl : public CRZInputEditCtrl {
public:
    CRZChatEditCtrl();
};

// The text of a note being written (skin type 38). The compose window limits it to
// 300 or 600 characters. A Hangul composition cannot begin in the last free place
// (it could not grow into a syllable there), while a plain character can fill it.
class CRZNoteEditCtrl : public CRZInputEditCtrl {
public:
    CRZNoteEditCtrl();

    // The number of characters as the limit counts them.
    int32_t GetTextLength() const { return static_cast<int32_t>(m_text.size()); }
    // The selection in those characters: start and end; the caret goes to `end`.
    void SetSel(int32_t start, int32_t end);
    void GetSel(int32_t& start, int32_t& end) const;
    void ReapplyLimit() { SetLimit(m_limit); }

protected:
    bool MayStartComposition() const override;
};
