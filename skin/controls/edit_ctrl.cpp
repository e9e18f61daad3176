#include "skin/controls/edit_ctrl.h"

#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/messages.h"
#include "os/ui/system.h"
#include "skin/controls/label_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr uint32_t kBlinkTimerValue = 100;
constexpr uint32_t kBlinkMs = 500;
constexpr os::Argb kMarkColor = 0xFF000000; // caret bar and highlight
constexpr os::Argb kMarkTextColor = 0xFFFFFFFF; // text on the highlight
constexpr float kCaretWidth = 2;
constexpr char16_t kPasswordDot = u'\u25CF';
// Shown after the dot of a character above U+FFFF, so that the shown text keeps one
// unit per unit of the text while the pair shows as one dot.
constexpr char16_t kZeroWidthJoiner = u'\u2060';
constexpr char16_t kEscape = 27;
// Sideways scrolling of the single-line edit goes by this many characters.
constexpr size_t kScrollStep = 5;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u3000';
}

bool BreaksLine(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029' || c == u'\u0085';
}

// The whole of a surrogate pair or nothing: how many of `text`'s units fit in `room`.
size_t FitUnits(std::u16string_view text, size_t room)
{
    size_t count = std::min(text.size(), room);
    if (count > 0 && count < text.size() && os::IsHighSurrogate(text[count - 1]) && os::IsLowSurrogate(text[count]))
        --count;
    return count;
}

// The text an input-method message carries: the display's string when it ends with
// the message's character, else that character alone (0: none).
std::u16string ImeText(std::u16string text, uintptr_t character)
{
    const char16_t unit = static_cast<char16_t>(character & 0xFFFF);
    if (!text.empty() && text.back() == unit)
        return text;
    return unit ? std::u16string(1, unit) : std::u16string();
}

} // namespace

// ---- CSkinEditBase ----

CSkinEditBase::CSkinEditBase(int32_t typeId, const os::StringFormat& format)
    : m_format(std::make_unique<os::StringFormat>(format))
    , m_font(std::make_unique<os::Font>(u"굴림", 10.0f, os::FontStyleRegular, os::FontUnit::Point))
    , m_brush(std::make_unique<os::Brush>(0xFF000000))
{
    m_typeId = typeId;
    m_format->flags |= os::StringFormatFlagsMeasureTrailingSpaces;
}

CSkinEditBase::~CSkinEditBase() = default;

void CSkinEditBase::SetFont(const os::Font& font)
{
    m_font = std::make_unique<os::Font>(font);
    ++m_styleVersion;
}

void CSkinEditBase::SetStringFormat(const os::StringFormat& format)
{
    m_format = std::make_unique<os::StringFormat>(format);
    m_format->flags |= os::StringFormatFlagsMeasureTrailingSpaces;
    ++m_styleVersion;
}

size_t CSkinEditBase::Snap(size_t index) const
{
    index = std::min(index, m_text.size());
    if (index > 0 && index < m_text.size() && os::IsLowSurrogate(m_text[index])
        && os::IsHighSurrogate(m_text[index - 1]))
        --index;
    return index;
}

size_t CSkinEditBase::Prev(size_t index) const
{
    return index == 0 ? 0 : Snap(index - 1);
}

size_t CSkinEditBase::Next(size_t index) const
{
    if (index >= m_text.size())
        return m_text.size();
    const bool pair
        = index + 1 < m_text.size() && os::IsHighSurrogate(m_text[index]) && os::IsLowSurrogate(m_text[index + 1]);
    return index + (pair ? 2 : 1);
}

size_t CSkinEditBase::WordLeft(size_t index) const
{
    while (index > 0 && IsBlank(m_text[index - 1]))
        --index;
    while (index > 0 && !IsBlank(m_text[index - 1]))
        --index;
    return index;
}

size_t CSkinEditBase::WordRight(size_t index) const
{
    while (index < m_text.size() && !IsBlank(m_text[index]))
        ++index;
    while (index < m_text.size() && IsBlank(m_text[index]))
        ++index;
    return index;
}

void CSkinEditBase::SetCaret(int32_t index)
{
    SetCaretIndex(static_cast<size_t>(std::max(index, 0)));
}

std::pair<size_t, size_t> CSkinEditBase::Selection() const
{
    const size_t caret = std::min(m_caret, m_text.size());
    const size_t anchor = std::min(m_anchor, m_text.size());
    return { std::min(caret, anchor), std::max(caret, anchor) };
}

std::u16string CSkinEditBase::GetSelectedText() const
{
    const auto [first, end] = Selection();
    return m_text.substr(first, end - first);
}

void CSkinEditBase::SelectAll()
{
    if (m_text.empty())
        return;
    KeepComposition();
    m_caretState = kSkinCaretSelection;
    m_anchor = 0;
    m_caret = m_text.size();
    Repaint();
}

void CSkinEditBase::ReplaceText(size_t at, size_t count, std::u16string_view with)
{
    m_text.replace(at, count, with);
    ++m_textVersion;
    OnTextReplaced(at, count, with.size());
    m_caret = Snap(m_caret);
    m_anchor = Snap(m_anchor);
}

void CSkinEditBase::ResetText(std::u16string_view text)
{
    const size_t old = m_text.size();
    m_text.assign(text);
    ++m_textVersion;
    m_pendingHigh = 0;
    KeepComposition();
    OnTextReplaced(0, old, m_text.size());
    m_caret = Snap(m_caret);
    m_anchor = Snap(m_anchor);
}

std::u16string CSkinEditBase::ShownText(std::u16string_view piece) const
{
    std::u16string shown(piece);
    for (size_t i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i];
        if (m_password) {
            const bool pair = i + 1 < shown.size() && os::IsHighSurrogate(c) && os::IsLowSurrogate(shown[i + 1]);
            shown[i] = kPasswordDot;
            if (pair)
                shown[++i] = kZeroWidthJoiner;
        } else if (BreaksLine(c) || (c < 32 && c != u'\t')) {
            shown[i] = u' ';
        }
    }
    return shown;
}

os::RectF CSkinEditBase::LayoutRect() const
{
    const CSkinRect r = GetRect();
    return { static_cast<float>(r.x + m_insetX), static_cast<float>(r.y + m_insetY),
        static_cast<float>(r.width - 2 * m_insetX), static_cast<float>(r.height - 2 * m_insetY + 1) };
}

os::RectF CSkinEditBase::EmptyLineBox(const os::RectF& rect) const
{
    os::StringFormat format = *m_format;
    format.flags |= os::StringFormatFlagsNoWrap;
    return os::TextLayout(u" ", *m_font, format, rect).CharacterBox(0);
}

size_t CSkinEditBase::PutText(std::u16string_view text, Fit fit, bool overComposition)
{
    if (!IsEditable() || !AcceptsText(text))
        return 0;
    size_t first = m_caret;
    size_t removed = 0;
    if (overComposition && m_inputState == kSkinInputComposing) {
        removed = std::min(m_composition, m_text.size() - first);
    } else if (m_caretState == kSkinCaretSelection) {
        const auto [from, end] = Selection();
        first = from;
        removed = end - from;
    }
    size_t room = std::numeric_limits<size_t>::max();
    if (m_maxLength > 0) {
        const size_t others = m_text.size() - removed;
        room = static_cast<size_t>(m_maxLength) > others ? static_cast<size_t>(m_maxLength) - others : 0;
    }
    const size_t count = fit == Fit::Whole ? (text.size() <= room ? text.size() : 0) : FitUnits(text, room);
    if (count == 0)
        return 0;
    ReplaceText(first, removed, text.substr(0, count));
    m_anchor = first;
    m_caret = first + count;
    return count;
}

void CSkinEditBase::DeleteSelection()
{
    if (!IsEditable())
        return;
    const auto [first, end] = Selection();
    if (end > first)
        ReplaceText(first, end - first, {});
    m_anchor = m_caret = first;
}

void CSkinEditBase::KeepComposition()
{
    if (m_inputState == kSkinInputComposing) {
        m_caret = Snap(m_caret + m_composition);
        m_inputState = kSkinInputStarted;
    }
    m_composition = 0;
    if (m_caretState == kSkinCaretComposePlain || m_caretState == kSkinCaretComposeLit)
        m_caretState = kSkinCaretShown;
}

void CSkinEditBase::Repaint()
{
    Invalidate();
}

void CSkinEditBase::InvalidateRect(const CSkinRect& local)
{
    if (m_host && os::AlphaOf(m_backColor) != 0xFF && !(m_flags & kSkinRepaintWindow)) {
        const CSkinRect own = GetRect();
        m_host->InvalidateRect({ own.x + local.x, own.y + local.y, local.width, local.height });
        return;
    }
    CSkinCtrl::InvalidateRect(local);
}

// ---- typing ----

void CSkinEditBase::OnChar(uint32_t character)
{
    if (!IsEditable())
        return;
    const char16_t c = static_cast<char16_t>(character & 0xFFFF);
    Notify(kSkinNotifyChar, c);
    KeepComposition();
    // A character above U+FFFF arrives as its two halves; it goes in whole or not at all.
    if (os::IsHighSurrogate(c)) {
        m_pendingHigh = c;
        return;
    }
    const char16_t high = m_pendingHigh;
    m_pendingHigh = 0;
    if (os::IsLowSurrogate(c)) {
        if (high) {
            const char16_t pair[] = { high, c };
            TypeText({ pair, 2 });
            Repaint();
        }
        return;
    }
    switch (c) {
    case os::kVkBack: Backspace(); break;
    case os::kVkTab: Notify(kSkinNotifyNextTab, SkinShiftKeyHeld() ? 1 : 0); break;
    case u'\r':
    case u'\n': OnEnter(); break;
    default:
        // Other control characters (Escape, those Ctrl chords type) are no text.
        if (c < 32 || c == 127)
            return;
        TypeText({ &c, 1 });
        break;
    }
    Repaint();
}

void CSkinEditBase::TypeText(std::u16string_view text)
{
    // A refused character (a letter in a digits-only field) leaves a selection as it was,
    // so that the next accepted one still replaces it.
    if (PutText(text, Fit::Whole, false) > 0 || m_caretState != kSkinCaretSelection)
        m_caretState = kSkinCaretShown;
}

void CSkinEditBase::Backspace()
{
    if (m_caretState == kSkinCaretSelection) {
        DeleteSelection();
    } else if (m_caret > 0) {
        const size_t from = Prev(m_caret);
        ReplaceText(from, m_caret - from, {});
        m_caret = from;
    }
    m_caretState = kSkinCaretShown;
}

void CSkinEditBase::DeleteForward()
{
    if (m_caretState == kSkinCaretSelection)
        DeleteSelection();
    else if (IsEditable() && m_caret < m_text.size())
        ReplaceText(m_caret, Next(m_caret) - m_caret, {});
    m_caretState = kSkinCaretShown;
}

// ---- keys ----

void CSkinEditBase::OnKeyDown(uint32_t virtualKey, uint32_t, uint32_t scanCode, int, int)
{
    Notify(kSkinNotifyKeyDown, (virtualKey & 0xFFFF) | (scanCode & 0xFFFF) << 16);
    if (ForcesAlphanumeric())
        os::ImeSetNativeMode(false);
    // Keys that edit or move end a composition where it stands; others (Shift while
    // composing, say) leave it alone.
    const bool ctrl = SkinCtrlKeyHeld();
    switch (virtualKey) {
    case os::kVkDelete:
    case os::kVkLeft:
    case os::kVkRight:
    case os::kVkUp:
    case os::kVkDown:
    case os::kVkHome:
    case os::kVkEnd:
    case os::kVkPrior:
    case os::kVkNext: break;
    case 'A':
        if (ctrl)
            SelectAll();
        return;
    default: return;
    }
    KeepComposition();
    if (virtualKey == os::kVkDelete) {
        DeleteForward();
        Repaint();
        return;
    }
    size_t to = kNoIndex;
    if (ctrl) {
        switch (virtualKey) {
        case os::kVkLeft: to = WordLeft(m_caret); break;
        case os::kVkRight: to = WordRight(m_caret); break;
        case os::kVkHome: to = 0; break;
        case os::kVkEnd: to = m_text.size(); break;
        default: return;
        }
    } else if (virtualKey == os::kVkLeft) {
        to = Prev(m_caret);
    } else if (virtualKey == os::kVkRight) {
        to = Next(m_caret);
    } else {
        to = KeyTarget(virtualKey);
    }
    if (to != kNoIndex && Snap(to) != m_caret)
        MoveCaret(Snap(to));
}

void CSkinEditBase::MoveCaret(size_t to)
{
    KeepComposition();
    if (SkinShiftKeyHeld()) {
        if (m_caretState != kSkinCaretSelection) {
            m_anchor = m_caret;
            m_caretState = kSkinCaretSelection;
        }
    } else {
        m_caretState = kSkinCaretShown;
    }
    m_caret = to;
    Repaint();
}

// ---- mouse ----

size_t CSkinEditBase::IndexAtLocal(int32_t x, int32_t y)
{
    const CSkinRect r = GetRect();
    return IndexAtPoint(static_cast<float>(r.x + x), static_cast<float>(r.y + y));
}

void CSkinEditBase::OnMouseLButtonDown(uint32_t, int32_t x, int32_t y)
{
    KeepComposition();
    SetCapture();
    m_dragging = true;
    const size_t at = IndexAtLocal(x, y);
    if (at == kNoIndex)
        return;
    m_caret = m_anchor = Snap(at);
    m_caretState = kSkinCaretShown;
    Repaint();
}

void CSkinEditBase::OnMouseMove(uint32_t, int32_t x, int32_t y)
{
    if (!m_dragging)
        return;
    // The capture brings local coordinates, the host's routing window ones.
    const bool captured = m_host && m_host->GetCaptureCtrl() == this;
    const size_t at = captured ? IndexAtLocal(x, y) : IndexAtPoint(static_cast<float>(x), static_cast<float>(y));
    if (at == kNoIndex || Snap(at) == m_caret)
        return;
    m_caret = Snap(at);
    m_caretState = kSkinCaretSelection;
    Repaint();
}

void CSkinEditBase::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    if (m_host && m_host->GetCaptureCtrl() == this)
        ReleaseCapture();
    m_dragging = false;
}

void CSkinEditBase::OnMouseLButtonDblClick(uint32_t, int32_t x, int32_t y)
{
    KeepComposition();
    size_t at = IndexAtLocal(x, y);
    if (at == kNoIndex || m_text.empty())
        return;
    // The character under the point: the one after the place, or the last one.
    if (at >= m_text.size() || (at > 0 && m_text[at] == u'\n'))
        at = Prev(at);
    const auto sameKind = [&](char16_t c) { return c != u'\n' && IsBlank(c) == IsBlank(m_text[at]); };
    if (!sameKind(m_text[at]))
        return; // a line feed on its own: nothing to select
    size_t first = at, end = at;
    while (first > 0 && sameKind(m_text[first - 1]))
        --first;
    while (end < m_text.size() && sameKind(m_text[end]))
        ++end;
    m_anchor = first;
    m_caret = end;
    m_caretState = kSkinCaretSelection;
    Repaint();
}

int CSkinEditBase::OnSetCursor(int32_t, int32_t)
{
    os::SetCursorShape(os::CursorShape::IBeam);
    return 1;
}

// ---- focus and blinking ----

void CSkinEditBase::OnFocusChanged(CSkinCtrl* oldCtrl, CSkinCtrl* newCtrl)
{
    if (newCtrl == this) {
        if (m_timer)
            KillTimer(m_timer);
        m_timer = SetTimer(kBlinkTimerValue, kBlinkMs, SkinTimerKind::Repeating);
        // The caret shows at once; a selection made before stays.
        if (m_caretState != kSkinCaretSelection)
            m_caretState = kSkinCaretShown;
        if (m_password)
            os::ImeSetNativeMode(false);
        OnFocusGained();
    } else if (oldCtrl == this) {
        if (m_timer)
            KillTimer(m_timer);
        m_timer = 0;
        m_dragging = false;
    }
    CSkinCtrl::OnFocusChanged(oldCtrl, newCtrl);
}

void CSkinEditBase::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (userValue != kBlinkTimerValue || timerId != m_timer)
        return;
    const int before = m_caretState;
    switch (m_caretState) {
    case kSkinCaretHidden: m_caretState = kSkinCaretShown; break;
    case kSkinCaretShown: m_caretState = kSkinCaretHidden; break;
    case kSkinCaretComposePlain: m_caretState = kSkinCaretComposeLit; break;
    case kSkinCaretComposeLit: m_caretState = kSkinCaretComposePlain; break;
    default: break;
    }
    if (m_caretState == before)
        return;
    // A blink of the caret bar changes its own few pixels (whole ones, as DrawCaretBar
    // fills them), and only those are drawn again; a composition's blink lights its
    // characters. The view was prepared when it was last drawn, and nothing changed since.
    if ((before == kSkinCaretShown || before == kSkinCaretHidden)
        && (m_caretState == kSkinCaretShown || m_caretState == kSkinCaretHidden)) {
        const os::RectF box = CaretBox();
        const CSkinRect own = GetRect();
        const int left = static_cast<int>(std::floor(box.x));
        const int top = static_cast<int>(std::floor(box.y + 1));
        const int right = static_cast<int>(std::ceil(box.x + kCaretWidth));
        const int bottom = static_cast<int>(std::ceil(box.y + 1 + box.height));
        const CSkinRect bar = IntersectSkinRect({ left, top, right - left, bottom - top }, own);
        if (!bar.IsEmpty())
            InvalidateRect({ bar.x - own.x, bar.y - own.y, bar.width, bar.height });
        return;
    }
    Repaint();
}

// ---- clipboard ----

void CSkinEditBase::Copy()
{
    if (m_password) {
        os::SetClipboardText(u"n/a");
        return;
    }
    const std::u16string selected = GetSelectedText();
    if (!selected.empty())
        os::SetClipboardText(selected);
}

void CSkinEditBase::Cut()
{
    if (!IsEditable() || m_password || m_caretState != kSkinCaretSelection)
        return;
    Copy();
    DeleteSelection();
    m_caretState = kSkinCaretShown;
    Repaint();
}

void CSkinEditBase::Paste()
{
    if (!IsEditable())
        return;
    const std::optional<std::u16string> clipboard = os::GetClipboardText();
    if (!clipboard)
        return;
    KeepComposition();
    PutText(PastedText(*clipboard), Fit::Cut, false);
    m_caretState = kSkinCaretShown;
    Repaint();
}

// ---- input method ----

void CSkinEditBase::OnImeStartComposition()
{
    if (!IsEditable())
        return;
    KeepComposition();
    m_inputState = kSkinInputStarted;
}

void CSkinEditBase::OnImeComposition(uintptr_t wParam, intptr_t lParam)
{
    if (!IsEditable())
        return;
    if (lParam & os::kImeResultString) {
        // Committed text takes the composition's place and the caret moves past it.
        const std::u16string result = ImeText(os::ImeResultString(), wParam);
        const bool composing = m_inputState == kSkinInputComposing;
        const size_t put = PutText(result, Fit::Cut, true);
        if (put == 0 && composing) {
            // No room for what was committed: the composition goes.
            ReplaceText(m_caret, std::min(m_composition, m_text.size() - m_caret), {});
        }
        m_composition = 0;
        m_inputState = kSkinInputStarted;
        m_caretState = kSkinCaretShown;
        Repaint();
        return;
    }
    std::u16string composed = ImeText(os::ImeCompositionString(), wParam);
    if (composed.size() == 1 && composed[0] == kEscape)
        composed.clear();
    if (m_inputState == kSkinInputNone)
        m_inputState = kSkinInputStarted; // an input method that skips the start message
    if (m_inputState == kSkinInputStarted) {
        if (composed.empty())
            return;
        const size_t at = m_caretState == kSkinCaretSelection ? Selection().first : m_caret;
        if (PutText(composed, Fit::Cut, false) == 0)
            return;
        m_composition = m_caret - at;
        m_caret = m_anchor = at;
        m_inputState = kSkinInputComposing;
        m_caretState = kSkinCaretComposeLit;
    } else if (composed.empty()) {
        // The composition was emptied: it leaves, the caret where it began.
        ReplaceText(m_caret, std::min(m_composition, m_text.size() - m_caret), {});
        m_composition = 0;
        m_inputState = kSkinInputStarted;
        m_caretState = kSkinCaretShown;
    } else {
        const size_t at = m_caret;
        const size_t put = PutText(composed, Fit::Cut, true);
        if (put == 0) {
            ReplaceText(at, std::min(m_composition, m_text.size() - at), {});
            m_composition = 0;
            m_inputState = kSkinInputStarted;
            m_caretState = kSkinCaretShown;
        } else if (lParam & os::kImeCaretStays) {
            m_composition = put;
            m_caret = m_anchor = at;
        } else {
            // The input method moved on: what it composed stays as typed.
            m_composition = 0;
            m_inputState = kSkinInputStarted;
            m_caretState = kSkinCaretShown;
        }
    }
    Repaint();
}

void CSkinEditBase::OnImeEndComposition()
{
    if (!IsEditable())
        return;
    const std::u16string result = os::ImeResultString();
    if (m_inputState == kSkinInputComposing && !result.empty())
        PutText(result, Fit::Cut, true);
    // Whatever still shows stays as typed.
    KeepComposition();
    m_inputState = kSkinInputNone;
    m_caretState = kSkinCaretShown;
    Repaint();
}

// ---- drawing ----

void CSkinEditBase::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const CSkinRect r = GetRect();
    const os::RectF frame(r.x, r.y, r.width - 1, r.height - 1);
    if (os::AlphaOf(m_backColor) != 0)
        graphics.FillRectangle(os::Brush(m_backColor), os::RectF(r.x, r.y, r.width, r.height));
    if (m_borderWidth != 0 && os::AlphaOf(m_borderColor) != 0)
        graphics.DrawRectangle(os::Pen { os::Brush(m_borderColor), static_cast<float>(m_borderWidth) }, frame);
    if (!m_font || !m_format || !m_brush || LayoutRect().IsEmpty())
        return;
    PrepareView();
    const os::Region saved = graphics.GetClip();
    graphics.IntersectClip(os::RectF(r.x, r.y, r.width, r.height));
    DrawShownText(graphics, *m_brush);
    if (m_focused)
        DrawMarks(graphics);
    graphics.SetClip(saved);
}

void CSkinEditBase::DrawMarks(os::Graphics& graphics)
{
    switch (m_caretState) {
    case kSkinCaretShown: DrawCaretBar(graphics, CaretBox()); break;
    case kSkinCaretComposePlain:
    case kSkinCaretComposeLit: {
        if (m_inputState != kSkinInputComposing || m_composition == 0)
            break;
        const std::vector<os::RectF> boxes = RangeBoxes(m_caret, std::min(m_caret + m_composition, m_text.size()));
        if (m_caretState == kSkinCaretComposeLit)
            Highlight(graphics, boxes);
        // Underlined in both phases, so the composition shows while it blinks.
        const os::Pen pen { os::Brush(m_caretState == kSkinCaretComposeLit ? kMarkTextColor : m_brush->Color()), 1 };
        for (const os::RectF& box : boxes)
            graphics.DrawLine(pen, { box.x, box.Bottom() - 2 }, { box.Right() - 1, box.Bottom() - 2 });
        break;
    }
    case kSkinCaretSelection: {
        const auto [first, end] = Selection();
        if (first == end)
            DrawCaretBar(graphics, CaretBox());
        else
            Highlight(graphics, RangeBoxes(first, end));
        break;
    }
    default: break;
    }
}

void CSkinEditBase::DrawCaretBar(os::Graphics& graphics, const os::RectF& box)
{
    graphics.FillRectangle(os::Brush(kMarkColor), os::RectF(box.x, box.y + 1, kCaretWidth, box.height));
}

void CSkinEditBase::Highlight(os::Graphics& graphics, const std::vector<os::RectF>& boxes)
{
    if (boxes.empty())
        return;
    // Whole pixels, so that the white text never spills past the black.
    os::Region area;
    for (const os::RectF& box : boxes) {
        const int left = static_cast<int>(std::floor(box.x)), top = static_cast<int>(std::floor(box.y));
        area.Union(left, top, static_cast<int>(std::ceil(box.Right())) - left,
            static_cast<int>(std::ceil(box.Bottom())) - top);
    }
    graphics.FillRegion(os::Brush(kMarkColor), area);
    const os::Region saved = graphics.GetClip();
    os::Region clip = saved;
    clip.Intersect(area);
    graphics.SetClip(clip);
    DrawShownText(graphics, os::Brush(kMarkTextColor));
    graphics.SetClip(saved);
}

// ---- CSkinEditCtrl ----

namespace {

os::StringFormat SingleLineFormat()
{
    os::StringFormat format;
    format.trimming = os::StringTrimming::Character;
    return format;
}

} // namespace

CSkinEditCtrl::CSkinEditCtrl()
    : CSkinEditBase(kSkinTypeEdit, SingleLineFormat())
{
}

CSkinEditCtrl::~CSkinEditCtrl() = default;

int CSkinEditCtrl::LoadProperties(CSkinElement* element)
{
    auto* edit = dynamic_cast<CSkinEditElement*>(element);
    if (!edit || element->m_typeId != kSkinTypeEdit || !CSkinCtrl::LoadProperties(element))
        return 0;
    os::StringFormat format = SingleLineFormat();
    format.flags = edit->m_formatFlags;
    LoadEditFields(*edit, format);
    SetText(edit->m_text);
    m_latinInput = edit->m_latinInput != 0;
    m_digitsOnly = edit->m_digitsOnly != 0;
    if (edit->m_visibleChars != 0)
        m_visibleChars = static_cast<int32_t>(edit->m_visibleChars);
    m_editable = (element->m_flags & kSkinEditable) != 0;
    return 1;
}

void CSkinEditCtrl::SetText(std::u16string_view text)
{
    ResetText(text);
    m_caret = 0;
    m_firstVisible = 0;
}

bool CSkinEditCtrl::AcceptsText(std::u16string_view text) const
{
    return !m_digitsOnly || std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

void CSkinEditCtrl::OnEnter()
{
    Notify(kSkinNotifyEnter, 0);
}

void CSkinEditCtrl::OnFocusGained()
{
    Notify(kSkinNotifyGotFocus, 0);
}

std::u16string CSkinEditCtrl::PastedText(std::u16string clipboard) const
{
    clipboard.resize(std::min(clipboard.find_first_of(u"\r\n"), clipboard.size()));
    return clipboard;
}

size_t CSkinEditCtrl::KeyTarget(uint32_t virtualKey)
{
    switch (virtualKey) {
    case os::kVkHome: return 0;
    case os::kVkEnd: return m_text.size();
    default: return kNoIndex;
    }
}

void CSkinEditCtrl::OnTextReplaced(size_t, size_t, size_t)
{
    m_firstVisible = Snap(m_firstVisible);
}

const os::TextLayout& CSkinEditCtrl::Layout()
{
    const os::RectF rect = LayoutRect();
    if (!m_layout || m_layoutStyle != m_styleVersion || m_layoutText != m_textVersion
        || m_layoutHeight != rect.height) {
        os::StringFormat format = *m_format;
        format.flags |= os::StringFormatFlagsNoWrap;
        // One line from x 0, as wide as it is: Origin places and scrolls it.
        m_layout
            = std::make_unique<os::TextLayout>(ShownText(m_text), *m_font, format, os::RectF(0, 0, 0, rect.height));
        m_layoutText = m_textVersion;
        m_layoutStyle = m_styleVersion;
        m_layoutHeight = rect.height;
    }
    return *m_layout;
}

std::pair<float, float> CSkinEditCtrl::CharacterSpan(size_t index)
{
    const std::vector<os::RectF>& boxes = Layout().CharacterBoxes();
    if (boxes.empty())
        return { 0, 0 };
    if (index >= boxes.size())
        return { boxes.back().Right(), boxes.back().Right() };
    return { boxes[index].x, boxes[index].Right() };
}

float CSkinEditCtrl::Origin()
{
    const os::RectF rect = LayoutRect();
    if (m_firstVisible == 0) {
        // All of it fits: the format's alignment places it.
        const float width = CharacterSpan(m_text.size()).first;
        if (width <= rect.width) {
            switch (m_format->alignment) {
            case os::StringAlignment::Center: return rect.x + std::round((rect.width - width) / 2);
            case os::StringAlignment::Far: return rect.x + std::round(rect.width - width);
            case os::StringAlignment::Near: break;
            }
        }
    }
    return rect.x - CharacterSpan(m_firstVisible).first;
}

void CSkinEditCtrl::PrepareView()
{
    const size_t length = m_text.size();
    m_firstVisible = Snap(m_firstVisible);
    if (m_visibleChars > 0 && m_caret > m_firstVisible + static_cast<size_t>(m_visibleChars))
        m_firstVisible = Snap(m_caret - static_cast<size_t>(m_visibleChars));
    // Back, five at a time, until a character before the caret shows too.
    while (m_firstVisible > 0 && m_firstVisible >= m_caret)
        m_firstVisible = Snap(m_firstVisible > kScrollStep ? m_firstVisible - kScrollStep : 0);
    // Forward, five at a time, until the caret's character fits.
    const bool caretShows = m_caretState == kSkinCaretShown || m_caretState == kSkinCaretComposeLit
        || m_caretState == kSkinCaretSelection;
    if (!m_focused || !caretShows || length == 0)
        return;
    const float width = LayoutRect().width;
    const size_t caretChar = std::min(m_caret, length - 1);
    while (
        m_firstVisible < caretChar && CharacterSpan(caretChar).second - CharacterSpan(m_firstVisible).first > width) {
        const size_t next = Next(std::min(m_firstVisible + kScrollStep - 1, caretChar));
        m_firstVisible = std::min(Snap(next), caretChar);
    }
}

void CSkinEditCtrl::DrawShownText(os::Graphics& graphics, const os::Brush& brush)
{
    const os::RectF rect = LayoutRect();
    const float x = Origin();
    const os::Region saved = graphics.GetClip();
    graphics.IntersectClip(rect);
    graphics.TranslateTransform(x, rect.y);
    Layout().Draw(graphics, brush);
    graphics.TranslateTransform(-x, -rect.y);
    graphics.SetClip(saved);
}

os::RectF CSkinEditCtrl::CaretBox()
{
    const os::RectF rect = LayoutRect();
    const float x = Origin();
    const std::vector<os::RectF>& boxes = Layout().CharacterBoxes();
    if (boxes.empty()) {
        const os::RectF line = EmptyLineBox(os::RectF(0, 0, 0, rect.height));
        return { x, rect.y + line.y, 0, line.height };
    }
    const os::RectF& box = m_caret < boxes.size() ? boxes[m_caret] : boxes.back();
    const float at = m_caret < boxes.size() ? box.x : box.Right();
    return { x + at, rect.y + box.y, 0, box.height };
}

std::vector<os::RectF> CSkinEditCtrl::RangeBoxes(size_t first, size_t end)
{
    const os::RectF rect = LayoutRect();
    const float x = Origin();
    const os::RectF span = Layout().RangeBounds(first, end - first);
    if (span.IsEmpty())
        return {};
    return { os::RectF(x + span.x, rect.y + span.y, span.width, span.height) };
}

size_t CSkinEditCtrl::IndexAtPoint(float x, float)
{
    const os::RectF rect = LayoutRect();
    // Left of the text box is the first character shown, so that dragging there
    // scrolls back.
    const float at = std::max(x, rect.x) - Origin();
    const std::vector<os::RectF>& boxes = Layout().CharacterBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        if (at < boxes[i].x + boxes[i].width / 2)
            return Snap(i);
    return m_text.size();
}
