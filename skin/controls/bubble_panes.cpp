#include "skin/controls/bubble_panes.h"

#include "skin/controls/label_ctrl.h"
#include "skin/host_ctrl.h"

namespace {

// The pane's text control of that name, given the pane's text and measured without a
// width limit; false (and nothing measured) when the pane has no such text control.
bool FillText(CSkinCtrl& pane, std::u16string_view name, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    auto* text = pane.FindChild<CSkinTextCtrl>(name);
    if (!text)
        return false;
    text->SetText(pane.GetTooltipText().c_str(), SkinRepaint::Later);
    text->MeasureText(width, height, 0);
    return true;
}

// The frame window at (x, y) with that size, repainted.
void PlaceFrame(CSkinCtrl& pane, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (CSkinHostCtrl* host = pane.GetHost(); host && host->GetWindowHandle())
        host->SetWindowRect({ x, y, x + width, y + height });
}

} // namespace

CSkinBubblePane::~CSkinBubblePane() = default;

void CSkinBubblePane::ShowAt(int32_t x, int32_t y)
{
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    const int32_t width = FillText(*this, u"txt_helpstring", textWidth, textHeight) ? textWidth + 20 : 30;
    // Without its background the bubble has no height of its own.
    const CSkinCtrl* background = FindChild(u"img_bubble_bg");
    PlaceFrame(*this, x, y, width, background ? background->GetRect().height : 0);
}

CSkinBubbleInfoPane::~CSkinBubbleInfoPane() = default;

void CSkinBubbleInfoPane::ShowAt(int32_t x, int32_t y)
{
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    FillText(*this, u"txt_userinfo", textWidth, textHeight);
    PlaceFrame(*this, x, y, textWidth >= 98 ? textWidth + 30 : 128, textHeight > 40 ? textHeight + 20 : 61);
}
