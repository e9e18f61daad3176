#pragma once

#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "skin/controls/label_ctrl.h"
#include "skin/ctrl.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How an edit's caret shows. States 1 and 2 alternate while the edit has the focus,
// as do 3 and 4 while a character is being composed; the selection does not blink.
enum SkinCaretState : int {
    kSkinCaretHidden = 1,
    kSkinCaretShown = 2,
    kSkinCaretComposePlain = 3,
    kSkinCaretComposeLit = 4,
    kSkinCaretSelection = 5,
};

// Where the input method's composition stands.
enum SkinInputState : int {
    kSkinInputNone = 0,
    kSkinInputStarted = 1, // the next composed text is inserted at the caret
    kSkinInputComposing = 2, // the composed text sits at the caret, the caret before it
};

// What the single-line and the multi-line edit share: the text and its caret,
// selection and composition, typing, deleting and moving by keys, the mouse, the
// clipboard, the input method, the blinking caret and the drawing of the marks over
// the text. How text is laid out, and what Enter, Home, End, Up and Down mean, each
// edit decides.
//
// Indexes count UTF-16 units. The caret, the anchor and the composition never split
// a surrogate pair, and every change keeps them within the text. The selection is
// the range between anchor and caret: it shows in caret state 5 only, but Copy takes
// it whatever the state.
class CSkinEditBase : public CSkinCtrl {
public:
    ~CSkinEditBase() override;

    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnFocusChanged(CSkinCtrl* oldCtrl, CSkinCtrl* newCtrl) override;
    // In password mode Copy places "n/a" and Cut does nothing; Cut and Paste change
    // nothing on a read-only edit, and Cut takes only a selection that shows.
    void Copy() override;
    void Cut() override;
    void Paste() override;
    // Window coordinates, or local ones while the edit holds the capture (as the host
    // sends them).
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    // Selects the word (or the run of blanks) under the point.
    void OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y) override;
    int OnSetCursor(int32_t x, int32_t y) override;
    void OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous) override;
    void OnImeStartComposition() override;
    void OnImeComposition(uintptr_t wParam, intptr_t lParam) override;
    void OnImeEndComposition() override;
    void OnChar(uint32_t character) override;
    // Behind a background that does not cover the edit, drawing the edit alone would
    // leave old carets on the screen: the window redraws the area instead.
    void InvalidateRect(const CSkinRect& local) override;

    const std::u16string& GetText() const { return m_text; }
    std::u16string GetSelectedText() const;
    // Everything, caret at the end; nothing for an empty text.
    void SelectAll();
    // 0 or less: no limit.
    int32_t GetLimitText() const { return m_maxLength; }
    void SetLimitText(int32_t limit) { m_maxLength = limit; }
    const os::Font& GetFont() const { return *m_font; }
    void SetFont(const os::Font& font);
    const os::StringFormat& GetStringFormat() const { return *m_format; }
    // The edit keeps a copy, measuring trailing spaces.
    void SetStringFormat(const os::StringFormat& format);
    // Within the text, at the start of a surrogate pair rather than inside it.
    void SetCaret(int32_t index);
    int32_t GetCaret() const { return static_cast<int32_t>(m_caret); }
    int32_t GetAnchor() const { return static_cast<int32_t>(m_anchor); }
    int GetCaretState() const { return m_caretState; }
    int GetInputState() const { return m_inputState; }
    void SetBrush(const os::Brush& brush) { m_brush = std::make_unique<os::Brush>(brush); }
    void SetBackColor(os::Argb color) { m_backColor = color; }
    os::Argb GetBackColor() const { return m_backColor; }
    void SetInset(int32_t x, int32_t y)
    {
        m_insetX = x;
        m_insetY = y;
    }
    bool IsPassword() const { return m_password; }
    // A read-only edit ignores every change of its text but SetText.
    virtual bool IsEditable() const { return true; }

protected:
    static constexpr size_t kNoIndex = static_cast<size_t>(-1);

    CSkinEditBase(int32_t typeId, const os::StringFormat& format);

    // The fields both edit elements have, the format's alignments included; a maximum
    // length of 0 keeps the edit's own.
    template <class Element> void LoadEditFields(const Element& element, os::StringFormat format)
    {
        SetFont(SkinTemplateFont(element.m_fontFace, element.m_fontSize, element.m_fontStyle));
        SetBrush(os::Brush(element.m_textColor));
        format.alignment = SkinStringAlignment(element.m_alignment);
        format.lineAlignment = SkinStringAlignment(element.m_lineAlignment);
        SetStringFormat(format);
        m_borderWidth = static_cast<int32_t>(element.m_borderWidth);
        m_borderColor = element.m_borderColor;
        m_password = element.m_password != 0;
        m_insetX = static_cast<int32_t>(element.m_insetX);
        m_insetY = static_cast<int32_t>(element.m_insetY);
        m_backColor = element.m_backgroundColor;
        if (element.m_maxLength != 0)
            m_maxLength = static_cast<int32_t>(element.m_maxLength);
        ++m_styleVersion; // the password decides what shows
    }

    // What the edits decide.
    // Digits-only edits refuse other text as a whole.
    virtual bool AcceptsText(std::u16string_view) const { return true; }
    virtual bool ForcesAlphanumeric() const { return m_password; }
    // Enter typed.
    virtual void OnEnter() = 0;
    virtual void OnFocusGained() { }
    // The part of the clipboard's text that a paste inserts.
    virtual std::u16string PastedText(std::u16string clipboard) const = 0;
    // Where keys without Ctrl other than Left and Right take the caret (kNoIndex: nowhere).
    virtual size_t KeyTarget(uint32_t virtualKey) = 0;
    // The caret place nearest the point, in window coordinates; kNoIndex when the
    // text cannot be laid out.
    virtual size_t IndexAtPoint(float x, float y) = 0;
    // Told of every change: `removed` units at `at` became `inserted` units.
    virtual void OnTextReplaced(size_t at, size_t removed, size_t inserted) = 0;
    // Scrolling before drawing, so that the caret shows.
    virtual void PrepareView() = 0;
    virtual void DrawShownText(os::Graphics& graphics, const os::Brush& brush) = 0;
    // In window coordinates: the caret's place (x, and the line's top and height; the
    // width is 0), and the boxes of a range, one per line it touches.
    virtual os::RectF CaretBox() = 0;
    virtual std::vector<os::RectF> RangeBoxes(size_t first, size_t end) = 0;

    // The text as drawn: a password shows one U+25CF per character; characters that
    // would break a line, and other control characters but tab, show as spaces. Unit
    // for unit with the text, so indexes carry over.
    std::u16string ShownText(std::u16string_view piece) const;
    // The control's rectangle moved in by the insets, one pixel taller.
    os::RectF LayoutRect() const;
    // A layout of one space where `rect` is, for the caret of an empty line.
    os::RectF EmptyLineBox(const os::RectF& rect) const;

    // The selection, clamped to the text: [first, end).
    std::pair<size_t, size_t> Selection() const;
    // Every change of the text goes through here.
    void ReplaceText(size_t at, size_t count, std::u16string_view with);
    // Replaces the whole text; the caret and anchor stay within it, and a composition
    // in progress ends where it stands.
    void ResetText(std::u16string_view text);
    void SetCaretIndex(size_t index) { m_caret = Snap(index); }
    // A typed character (or pair): in place of a shown selection, or refused whole.
    void TypeText(std::u16string_view text);
    // Clamped to the text and moved off the second half of a pair.
    size_t Snap(size_t index) const;
    size_t Prev(size_t index) const;
    size_t Next(size_t index) const;
    // The place where the caret would go by the word: back over blanks, then to the
    // start of the word; forward to the end of the word, then over the blanks.
    size_t WordLeft(size_t index) const;
    size_t WordRight(size_t index) const;

    std::u16string m_text;
    std::unique_ptr<os::StringFormat> m_format;
    std::unique_ptr<os::Font> m_font;
    std::unique_ptr<os::Brush> m_brush;
    os::Argb m_backColor { 0x00FFFFFF };
    int32_t m_borderWidth { 0 };
    os::Argb m_borderColor { 0xFF000000 };
    bool m_password { false };
    int32_t m_maxLength { -1 };
    int32_t m_insetX { 0 };
    int32_t m_insetY { 0 };
    size_t m_caret { 0 };
    size_t m_anchor { 0 };
    int m_caretState { kSkinCaretHidden };
    int m_inputState { kSkinInputNone };
    // Units of the composition shown at the caret (input state 2).
    size_t m_composition { 0 };
    // Count changes of the text, and of how it is laid out (font, format,
    // password), so that layouts are made anew only when needed.
    uint32_t m_textVersion { 0 };
    uint32_t m_styleVersion { 0 };

private:
    enum class Fit {
        Whole, // typed: all of it or nothing
        Cut, // pasted or composed: as much as there is room for
    };
    // Puts text in place of the shown selection (or of the composition when one
    // shows), cut or refused by the edit's rules. The units inserted; 0 when nothing
    // changed.
    size_t PutText(std::u16string_view text, Fit fit, bool overComposition);
    void DeleteSelection();
    // A composition interrupted by other input stays in the text as typed.
    void KeepComposition();
    void MoveCaret(size_t to);
    void Backspace();
    void DeleteForward();
    void Repaint();
    // The local point as a caret place.
    size_t IndexAtLocal(int32_t x, int32_t y);
    void DrawMarks(os::Graphics& graphics);
    void Highlight(os::Graphics& graphics, const std::vector<os::RectF>& boxes);
    void DrawCaretBar(os::Graphics& graphics, const os::RectF& box);

    uint32_t m_timer { 0 };
    bool m_dragging { false };
    // The first half of a pair typed as two characters, until the second arrives.
    char16_t m_pendingHigh { 0 };
};

// The one-line text box of the skin (template type 13): login, search and dialog
// fields. Text wider than the box scrolls sideways, five characters at a time. The
// template makes it a password box (drawn as U+25CF, never copied), a digits-only
// box, a box that keeps the input method in alphanumeric mode, or read-only (flag
// 0x10000 clear): a read-only edit moves its caret, selects and copies, and ignores
// every change. It reports Enter (9), Tab (8), gaining the focus (13), every
// key-down (14, virtual key and scan code from bit 16) and character (16).
class CSkinEditCtrl : public CSkinEditBase {
public:
    CSkinEditCtrl();
    ~CSkinEditCtrl() override;

    // Accepts only single-line edit elements (type 13).
    int LoadProperties(CSkinElement* element) override;

    // The caret and the scroll go to the start.
    void SetText(std::u16string_view text);
    bool IsEditable() const override { return m_editable; }
    int32_t GetFirstVisible() const { return static_cast<int32_t>(m_firstVisible); }

protected:
    bool AcceptsText(std::u16string_view text) const override;
    bool ForcesAlphanumeric() const override { return m_password || m_latinInput; }
    void OnEnter() override;
    void OnFocusGained() override;
    std::u16string PastedText(std::u16string clipboard) const override;
    size_t KeyTarget(uint32_t virtualKey) override;
    size_t IndexAtPoint(float x, float y) override;
    void OnTextReplaced(size_t at, size_t removed, size_t inserted) override;
    void PrepareView() override;
    void DrawShownText(os::Graphics& graphics, const os::Brush& brush) override;
    os::RectF CaretBox() override;
    std::vector<os::RectF> RangeBoxes(size_t first, size_t end) override;

private:
    // The shown text laid out on one line, from x 0; remade when the text, font or
    // rectangle changed.
    const os::TextLayout& Layout();
    // Where the text's x 0 lands in the window for the current scroll.
    float Origin();
    // Left and right edge of the character at the index (the last one at the end).
    std::pair<float, float> CharacterSpan(size_t index);

    bool m_latinInput { false };
    bool m_digitsOnly { false };
    bool m_editable { true };
    int32_t m_visibleChars { 0 };
    size_t m_firstVisible { 0 };
    std::unique_ptr<os::TextLayout> m_layout;
    uint32_t m_layoutText { 0 };
    uint32_t m_layoutStyle { 0 };
    float m_layoutHeight { 0 };
};
