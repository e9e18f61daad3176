#pragma once

#include "os/gfx/geometry.h"
#include "skin/ctrl.h"

#include <cstdint>

class CSkinTextCtrl;

// A small panel around one text ("txt_members"), scrolled up and down by 10 pixels by
// the buttons "btn_up" and "btn_down" below it; the text is clipped to the panel inset by
// 10 pixels left, 6 right and 4 above and below. Scrolling stops when only the text's last
// 30 pixels remain below the top inset.
class CSkinMemberPanelCtrl : public CSkinCtrl {
public:
    static constexpr int32_t kScrollStep = 10;

    CSkinMemberPanelCtrl();
    ~CSkinMemberPanelCtrl() override;

    // Accepts only member panel elements (type 34).
    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void GetClipRegion(os::Region& region) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // Measures the text again at the panel's present width and scrolls it back into
    // range (after the window was resized).
    void Relayout();
    // Replaces the text, measures it and repaints.
    void SetText(const char16_t* text);

    int32_t GetScrollOffset() const { return m_offset; }
    CSkinTextCtrl* GetTextCtrl() const { return m_text; }

private:
    void Measure();
    // Brings the offset into range and places the text at it.
    void ClampOffset();

    CSkinTextCtrl* m_text { nullptr };
    os::Argb m_backColor { 0xFFE0F1FB };
    int32_t m_offset { 0 };
};
