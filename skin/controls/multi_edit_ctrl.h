#pragma once

#include "skin/controls/edit_ctrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The text with line feeds for its line ends: CR LF, a lone CR or a lone LF.
std::u16string SkinLineFeeds(std::u16string_view text);

// The skin's text box of several lines (template type 14). Lines are separated by
// line feeds; Enter types one, pasted text keeps its line breaks (as line feeds), and
// lines wrap at the box's width. Home and End go to the ends of the line, Up and
// Down to the line above or below (the start of the text above the first, its end
// below the last), Page Up and Page Down by the box's height; with Ctrl, Home and
// End go to the ends of the whole text. The view scrolls so that the caret shows.
// It reports Tab (8), every key-down (14) and character (16).
//
// Each line (the text between two line feeds) is laid out on its own and its height
// kept, so typing or moving in a long text lays out only the lines it touches and
// the lines on the screen.
class CSkinMultiEditCtrl : public CSkinEditBase {
public:
    CSkinMultiEditCtrl();
    ~CSkinMultiEditCtrl() override;

    // Accepts only multi-line edit elements (type 14).
    int LoadProperties(CSkinElement* element) override;

    // The caret and the selection stay where they were, within the new text.
    void SetText(std::u16string_view text);
    // Pixels of text above the box's top.
    float GetScroll() const { return m_scroll; }

protected:
    void OnEnter() override;
    std::u16string PastedText(std::u16string clipboard) const override;
    size_t KeyTarget(uint32_t virtualKey) override;
    size_t IndexAtPoint(float x, float y) override;
    void OnTextReplaced(size_t at, size_t removed, size_t inserted) override;
    void PrepareView() override;
    void DrawShownText(os::Graphics& graphics, const os::Brush& brush) override;
    os::RectF CaretBox() override;
    std::vector<os::RectF> RangeBoxes(size_t first, size_t end) override;

private:
    struct Line {
        size_t start { 0 }; // index of its first unit in the text
        size_t length { 0 }; // without the line feed
        float height { -1 }; // -1 until measured
        std::unique_ptr<os::TextLayout> layout; // kept for the lines used lately
        uint64_t used { 0 };
    };

    // The line holding the index (a line feed belongs to the line it ends).
    size_t LineOf(size_t index) const;
    // The line at the height, from the text's top, clamped to the lines there are.
    size_t LineAt(float y);
    // Lays out again when the width, font or format changed; measures lines not yet
    // measured and the tops of the lines from the first changed one.
    void Measure();
    const os::TextLayout& LayoutOf(size_t line);
    void ForgetLayouts();
    // Where the text's top is in the window.
    float TextTop();
    // In text coordinates (from the text's top-left corner): the caret place at the
    // index, and the place nearest a point.
    os::RectF PlaceOf(size_t index);
    size_t IndexAtText(float x, float y);

    std::vector<Line> m_lines;
    // The top of each line from the text's top, and the total height last; valid for
    // the first m_topsValid lines.
    std::vector<float> m_tops;
    size_t m_topsValid { 0 };
    float m_measuredWidth { -1 };
    // The caret's box on an empty line, from the line's top-left corner.
    os::RectF m_emptyLine;
    uint32_t m_measuredStyle { 0 };
    size_t m_liveLayouts { 0 };
    uint64_t m_useClock { 0 };
    float m_scroll { 0 };
};
