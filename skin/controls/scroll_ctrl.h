#pragma once

#include "skin/ctrl.h"

#include <cstdint>

namespace os {
class Image;
}
class CSkinScrollElement;

// A panel that shows its taller child "inner_content" scrolled vertically between a top
// and a bottom margin, and draws its own scroll bar: a track and a thumb, each a shared
// picture cut in three (caps at their height, the middle stretched). The thumb is
// dragged, a press on the track pages, the wheel and the arrow keys step, and a drag
// held near an edge scrolls.
//
// The position is the thumb's offset from the bar's top, in bar pixels, 0 to the bar
// length less the thumb length; the content moves in proportion.
class CSkinScrollCtrl : public CSkinCtrl {
public:
    static constexpr int32_t kPageStep = 50; // a press on the track
    static constexpr int32_t kLineStep = 10; // a wheel notch, an arrow key, a drag near an edge
    static constexpr int32_t kDragEdge = 15; // how near an edge a drag scrolls

    CSkinScrollCtrl();
    ~CSkinScrollCtrl() override;

    // With flag 0x80 (children clipped to the view), what the margins hide of the
    // children cannot be hit either.
    CSkinCtrl* HitTest(int32_t x, int32_t y, uint32_t required) override;
    // Also scrolls by a step when the drag is near the top or bottom edge.
    CSkinCtrl* HitTestDrop(const SkinDataFormat& format, int32_t x, int32_t y) override;
    // Accepts only scroll elements (type 20).
    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    // The view area and the bar.
    void GetClipRegion(os::Region& region) override;
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseWheel(uint32_t keys, int32_t x, int32_t y, int32_t delta) override;
    // Up and Down step, Page Up and Page Down move by a screenful, Home and End go to
    // the ends; other keys go on as usual.
    void OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous) override;
    // kSkinNotifySizeChanged, from whichever control, re-lays the thumb and stops here.
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // The thumb's length for the content's height now; the position is pulled back
    // when the thumb would pass the bar's end. The owner calls it after the content
    // changed size.
    void UpdateThumb();
    // Places the content for the position.
    void ApplyScroll(SkinRepaint repaint);
    int32_t GetScrollPos() const { return m_position; }
    void ScrollToTop(SkinRepaint repaint);
    // An offset above the last position (compared as unsigned, so -1 too) goes to the end.
    void ScrollTo(int32_t offset, SkinRepaint repaint);
    void ScrollBy(int32_t delta, SkinRepaint repaint);

    int32_t GetThumbLength() const { return m_thumbLength; }
    // The largest position.
    int32_t GetMaxPos() const;
    // How far the content is moved up.
    int32_t GetContentOffset() const;
    CSkinRect GetBarRect() const;
    int IsDragging() const { return m_dragging; }

protected:
    // The type 20 fields, whatever the element's type id says.
    int LoadScrollProperties(CSkinScrollElement* element);

private:
    CSkinCtrl* Content() const;
    int32_t BarLength() const;
    int32_t VisibleHeight() const;
    int32_t ContentHeight() const;
    // Stores a new position and places the content; 0 when it did not change.
    int MoveTo(int32_t position, SkinRepaint repaint);

    CSkinAnchor m_barLeft;
    CSkinAnchor m_barTop;
    CSkinAnchor m_barRight;
    CSkinAnchor m_barBottom;
    // Borrowed from the shared resources.
    const os::Image* m_track { nullptr };
    int32_t m_trackTop { 0 };
    int32_t m_trackBottom { 0 };
    const os::Image* m_thumb { nullptr };
    int32_t m_thumbTop { 0 };
    int32_t m_thumbBottom { 0 };
    int32_t m_topMargin { 10 };
    int32_t m_bottomMargin { 10 };
    int32_t m_thumbLength { 0 };
    int32_t m_position { 0 };
    int m_dragging { 0 };
    int32_t m_pressX { 0 };
    int32_t m_pressY { 0 };
    int32_t m_pressPosition { 0 };
};

// The same panel as a template type of its own (26), whose margins default to 0.
class CSkinScrollExCtrl : public CSkinScrollCtrl {
public:
    CSkinScrollExCtrl();
    ~CSkinScrollExCtrl() override;

    // Accepts only scroll-ex elements (type 26), read as scroll elements.
    int LoadProperties(CSkinElement* element) override;
    // Keeps its pictures.
    void OnDestroy() override { }
};
