#pragma once

#include "portal/info_panel_manager.h"
#include "skin/controls/label_ctrl.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace os {
class Image;
} // namespace os

// The main window's one-line notice panel ("txt_panel", template elements of type 35):
// one notice at a time as a small icon and a line of text. Every 10 seconds the next
// notice of the manager slides up into place; while the mouse rests on the panel the
// rotation waits and a long text scrolls sideways; a left click opens the notice's page,
// a right click skips to the next notice. The text takes the font, format and colour of
// the text control it is built on.
class CRZInfoPanelCtrl : public CSkinTextCtrl {
public:
    // Timer user values and intervals.
    static constexpr uint32_t kScrollTimer = 100;
    static constexpr uint32_t kSlideTimer = 101;
    static constexpr uint32_t kRotationTimer = 102;
    static constexpr uint32_t kScrollIntervalMs = 150;
    static constexpr uint32_t kSlideIntervalMs = 100;
    static constexpr uint32_t kRotationMs = 10'000;
    static constexpr uint32_t kShortRotationMs = 500; // an empty notice, or the mouse still on the panel
    // A slide moves 2 pixels a tick until the old line is 16 pixels up.
    static constexpr int32_t kSlideStep = 2;
    static constexpr int32_t kLineHeight = 16;
    // The icons' cell, and where the text starts.
    static constexpr int32_t kIconWidth = 11;
    static constexpr int32_t kIconHeight = 12;
    static constexpr int32_t kTextLeft = 14;
    static constexpr int32_t kIconCount = 8;
    // Statistics of the clicks.
    static constexpr int32_t kStatLeftClick = 23;
    static constexpr int32_t kStatRightClick = 24;

    CRZInfoPanelCtrl();
    ~CRZInfoPanelCtrl() override;

    // Only elements of type 35, read as a text control's.
    int LoadProperties(CSkinElement* element) override;
    // The icons "img_info_0" to "img_info_7", and the first rotation in 10 seconds.
    void OnAttach(CSkinElement* element) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void GetClipRegion(os::Region& region) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseRButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    int OnSetCursor(int32_t x, int32_t y) override;

    // The entry the next rotation shows.
    void SetEntry(const CRZInfoPanelEntry& entry) { m_next = entry; }
    // Shows the next entry now: sliding up (slide) or in place; then waits 10 seconds,
    // or half a second when it has no text.
    void StartRotation(bool slide);
    // Opens the shown entry's page (the main pane's notice button calls it too).
    void OnClick();

    // Where the entries come from: the panel's own manager, else the default one, else
    // the process-wide manager. The game whose code the click statistics carry (the
    // portal's when none is given).
    void SetManager(CRZInfoPanelManager* manager) { m_manager = manager; }
    CRZInfoPanelManager& Manager() const;
    // The manager of every panel without one of its own (null: the process-wide one);
    // returns the one it replaces. For tests that bring their own notices.
    static CRZInfoPanelManager* SetDefaultManager(CRZInfoPanelManager* manager);
    void SetGameCodeSource(std::function<uint32_t()> source) { m_gameCode = std::move(source); }

    const CRZInfoPanelEntry& GetShownEntry() const { return m_shown; }
    const CRZInfoPanelEntry& GetNextEntry() const { return m_next; }
    int32_t GetTextWidth() const { return m_textWidth; }
    int32_t GetGap() const { return m_gap; }
    int32_t GetScrollOffset() const { return m_offset; }
    int32_t GetSlideStep() const { return m_step; }
    bool IsSliding() const { return m_sliding; }
    bool IsScrolling() const { return m_scrollTimer != 0 && !m_sliding; }
    bool IsHovered() const { return m_hover; }
    // The icon an entry of that type shows; null for a type outside 0 to 7 or a missing picture.
    const os::Image* IconOf(int32_t iconType) const;

private:
    uint32_t CurrentGameCode() const;
    // The entry becomes the shown one, measured for scrolling.
    void PrepareEntry(const CRZInfoPanelEntry& entry);
    void ResumeScroll();
    void StartScroll();
    void StopScrollOrSlide();
    void StartRotationTimer(uint32_t intervalMs);
    void DrawIcon(os::Graphics& graphics, int32_t iconType, int32_t x, int32_t y) const;
    // Whole: the layout holds the whole line. Fitted: the line ends where the layout does.
    enum class LineEnd { Whole, Fitted };
    void DrawLine(os::Graphics& graphics, const std::u16string& text, const os::RectF& layout, LineEnd end) const;

    CRZInfoPanelEntry m_shown;
    CRZInfoPanelEntry m_next;
    std::array<const os::Image*, kIconCount> m_icons {};
    int32_t m_textWidth { 0 };
    int32_t m_gap { 0 };
    int32_t m_offset { 0 };
    int32_t m_step { 0 };
    uint32_t m_scrollTimer { 0 }; // the running scroll or slide timer
    uint32_t m_rotationTimer { 0 }; // the latest rotation timer: only it rotates
    bool m_sliding { false };
    bool m_hover { false };
    CRZInfoPanelManager* m_manager { nullptr };
    std::function<uint32_t()> m_gameCode;
};

// Registers the notice panel (type 35) with the skin engine.
void RegisterInfoPanelControl();
