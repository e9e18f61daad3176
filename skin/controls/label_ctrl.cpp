#include "skin/controls/label_ctrl.h"

#include "skin/elements/element_types.h"

#include <algorithm>

namespace {

// Template faces are read through a buffer of this many units.
constexpr size_t kFaceCapacity = 255;
// MeasureText lays text out in a square of this size when given no width.
constexpr float kMeasureExtent = 1000;

} // namespace

os::StringAlignment SkinStringAlignment(uint32_t value)
{
    return value <= 2 ? static_cast<os::StringAlignment>(value) : os::StringAlignment::Near;
}

os::StringTrimming SkinStringTrimming(uint32_t value)
{
    return value <= 5 ? static_cast<os::StringTrimming>(value) : os::StringTrimming::Character;
}

os::Font SkinTemplateFont(std::u16string_view face, uint32_t pixelSize, uint32_t style)
{
    return os::Font(
        face.substr(0, kFaceCapacity), static_cast<float>(pixelSize), static_cast<int>(style), os::FontUnit::Pixel);
}

CSkinTextCtrl::CSkinTextCtrl()
    : m_format(std::make_unique<os::StringFormat>())
    , m_font(std::make_unique<os::Font>(u"굴림", 10.0f, os::FontStyleRegular, os::FontUnit::Point))
    , m_brush(std::make_unique<os::Brush>(0xFF000000))
{
    m_typeId = kSkinTypeText;
}

CSkinTextCtrl::~CSkinTextCtrl() = default;

int CSkinTextCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeText)
        return 0;
    return LoadTextElement(element);
}

int CSkinTextCtrl::LoadTextElement(CSkinElement* element)
{
    // Only the text element class carries these fields; another class of the same id
    // (a hand-built tree) is refused rather than misread.
    auto* text = dynamic_cast<CSkinTextElement*>(element);
    if (!text || !CSkinCtrl::LoadProperties(element))
        return 0;
    m_font = std::make_unique<os::Font>(SkinTemplateFont(text->m_fontFace, text->m_fontSize, text->m_fontStyle));
    m_brush = std::make_unique<os::Brush>(text->m_textColor);
    m_text = text->m_text;
    if (!m_format)
        m_format = std::make_unique<os::StringFormat>();
    m_format->flags = text->m_formatFlags;
    m_format->alignment = SkinStringAlignment(text->m_alignment);
    m_format->lineAlignment = SkinStringAlignment(text->m_lineAlignment);
    m_format->trimming = SkinStringTrimming(text->m_trimming);
    m_backColor = text->m_backgroundColor;
    m_insetX = static_cast<int32_t>(text->m_insetX);
    m_insetY = static_cast<int32_t>(text->m_insetY);
    return 1;
}

void CSkinTextCtrl::OnDestroy()
{
    m_format.reset();
    m_font.reset();
    m_brush.reset();
}

void CSkinTextCtrl::SetText(const char16_t* text, SkinRepaint repaint)
{
    m_text = text ? text : u"";
    if (repaint == SkinRepaint::Now)
        Invalidate();
}

os::RectF CSkinTextCtrl::DrawBackground(os::Graphics& graphics) const
{
    const CSkinRect r = GetRect();
    if (os::AlphaOf(m_backColor) != 0)
        graphics.FillRectangle(os::Brush(m_backColor), os::RectF(r.x, r.y, r.width, r.height));
    return os::RectF(r.x + m_insetX, r.y + m_insetY, r.width - 2 * m_insetX, r.height - 2 * m_insetY);
}

void CSkinTextCtrl::DrawText(os::Graphics& graphics, const os::RectF& layout, const os::Brush& brush) const
{
    if (m_text.empty() || !m_font || !m_format)
        return;
    // An inset larger than the control leaves no room; a size of 0 or less would mean
    // "unlimited" to the layout.
    if (layout.IsEmpty())
        return;
    graphics.DrawString(m_text, *m_font, layout, *m_format, brush);
}

void CSkinTextCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const os::RectF layout = DrawBackground(graphics);
    if (m_brush)
        DrawText(graphics, layout, *m_brush);
}

void CSkinTextCtrl::MeasureText(int32_t& width, int32_t& height, int32_t maxWidth) const
{
    width = 0;
    height = 0;
    if (!m_font || !m_format)
        return;
    const float available = maxWidth == 0 ? kMeasureExtent : static_cast<float>(maxWidth);
    const os::RectF box = os::MeasureString(m_text, *m_font, os::RectF(0, 0, available, kMeasureExtent), *m_format);
    width = static_cast<int32_t>(box.width);
    height = static_cast<int32_t>(box.height);
}

CSkinLinkCtrl::CSkinLinkCtrl()
{
    m_typeId = kSkinTypeLink;
}

CSkinLinkCtrl::~CSkinLinkCtrl() = default;

int CSkinLinkCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeLink)
        return 0;
    return LoadTextElement(element);
}

void CSkinLinkCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const os::RectF layout = DrawBackground(graphics);
    if (m_state == kDisabled) {
        DrawText(graphics, layout, os::Brush(m_disabledColor));
        return;
    }
    const os::Brush brush = GetBrush();
    std::u16string text;
    GetText(text);
    os::RectF underline;
    const bool underlined = (m_state == kHover || m_state == kPressed) && !text.empty() && !layout.IsEmpty();
    if (underlined)
        underline = os::TextLayout(text, GetFont(), GetStringFormat(), layout).RangeBounds(0, text.size());
    if (m_state == kPressed)
        DrawText(graphics, os::RectF(layout.x + 1, layout.y + 1, layout.width - 1, layout.height - 1), brush);
    else
        DrawText(graphics, layout, brush);
    if (underlined && !underline.IsEmpty())
        graphics.DrawLine(os::Pen { brush, 1 }, os::PointF { underline.x, underline.Bottom() },
            os::PointF { underline.Right(), underline.Bottom() });
}

void CSkinLinkCtrl::ChangeState(int32_t state)
{
    if (m_state == state)
        return;
    m_state = state;
    Invalidate();
}

void CSkinLinkCtrl::SetState(int32_t state)
{
    ChangeState(state == kDisabled ? kDisabled : kNormal);
}

void CSkinLinkCtrl::SetDisabledColor(uint8_t red, uint8_t green, uint8_t blue)
{
    m_disabledColor = os::MakeArgb(0xFF, red, green, blue);
}

void CSkinLinkCtrl::OnMouseEnter()
{
    if (m_state != kDisabled)
        ChangeState(kHover);
}

void CSkinLinkCtrl::OnMouseLeave()
{
    if (m_state != kDisabled)
        ChangeState(kNormal);
}

void CSkinLinkCtrl::OnMouseLButtonDown(uint32_t, int32_t, int32_t)
{
    if (m_state != kDisabled)
        ChangeState(kPressed);
}

void CSkinLinkCtrl::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    if (m_state == kDisabled)
        return;
    if (m_state == kPressed)
        Notify(kSkinNotifyClicked, 0);
    ChangeState(kHover);
}
