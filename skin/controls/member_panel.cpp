#include "skin/controls/member_panel.h"

#include "os/gfx/graphics.h"
#include "skin/controls/label_ctrl.h"
#include "skin/elements/element_types.h"

#include <algorithm>

namespace {

// How much of the text stays below the top inset when scrolled to the end.
constexpr int32_t kLastVisible = 30;
constexpr int32_t kInsetLeft = 10;
constexpr int32_t kInsetRight = 6;
constexpr int32_t kInsetTop = 4;
constexpr int32_t kInsetBottom = 4;
// Space left under the measured text.
constexpr int32_t kTextPadding = 5;

} // namespace

CSkinMemberPanelCtrl::CSkinMemberPanelCtrl()
{
    m_typeId = kSkinTypeMemberPanel;
}

CSkinMemberPanelCtrl::~CSkinMemberPanelCtrl() = default;

int CSkinMemberPanelCtrl::LoadProperties(CSkinElement* element)
{
    auto* panel = dynamic_cast<CSkinMemberPanelElement*>(element);
    if (!panel || element->m_typeId != kSkinTypeMemberPanel || !CSkinCtrl::LoadProperties(element))
        return 0;
    m_backColor = panel->m_backgroundColor;
    return 1;
}

void CSkinMemberPanelCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    m_text = FindChild<CSkinTextCtrl>(u"txt_members");
}

void CSkinMemberPanelCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    if (os::AlphaOf(m_backColor) == 0)
        return;
    const CSkinRect fill = IntersectSkinRect(GetRect(), clip);
    if (!fill.IsEmpty())
        graphics.FillRectangle(os::Brush(m_backColor), os::RectF(fill.x, fill.y, fill.width, fill.height));
}

void CSkinMemberPanelCtrl::GetClipRegion(os::Region& region)
{
    const CSkinRect r = GetRect();
    region.MakeEmpty();
    region.Union(
        r.x + kInsetLeft, r.y + kInsetTop, r.width - kInsetLeft - kInsetRight, r.height - kInsetTop - kInsetBottom);
}

void CSkinMemberPanelCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (sender && (sender->GetName() == u"btn_up" || sender->GetName() == u"btn_down")) {
        m_offset += sender->GetName() == u"btn_up" ? -kScrollStep : kScrollStep;
        ClampOffset();
        Invalidate();
    }
    CSkinCtrl::OnNotify(code, sender, value);
}

void CSkinMemberPanelCtrl::Measure()
{
    if (!m_text)
        return;
    int32_t width = 0;
    int32_t height = 0;
    m_text->MeasureText(width, height, m_text->RightAnchor().GetValue() - m_text->LeftAnchor().GetValue());
    m_text->BottomAnchor().SetRelative(height + kTextPadding, &m_text->TopAnchor());
}

void CSkinMemberPanelCtrl::ClampOffset()
{
    if (!m_text)
        return;
    const int32_t textHeight = m_text->BottomAnchor().GetValue() - m_text->TopAnchor().GetValue();
    m_offset = std::max(std::min(m_offset, textHeight - kLastVisible), 0);
    m_text->TopAnchor().SetRelative(kInsetTop - m_offset, &m_top);
}

void CSkinMemberPanelCtrl::Relayout()
{
    Measure();
    ClampOffset();
}

void CSkinMemberPanelCtrl::SetText(const char16_t* text)
{
    if (m_text)
        m_text->SetText(text, SkinRepaint::Later);
    Relayout();
    Invalidate();
}
