#include "skin/controls/shape_ctrl.h"

#include "os/gfx/image.h"
#include "skin/controls/image_ctrl.h"
#include "skin/elements/element_types.h"

namespace {

constexpr size_t kFaceCapacity = 255;
constexpr os::Argb kPlainBarColor = 0xFF0000FF;

} // namespace

CSkinRectCtrl::CSkinRectCtrl()
{
    m_typeId = kSkinTypeRect;
}

CSkinRectCtrl::~CSkinRectCtrl() = default;

int CSkinRectCtrl::LoadProperties(CSkinElement* element)
{
    auto* rect = dynamic_cast<CSkinRectElement*>(element);
    if (!rect || element->m_typeId != kSkinTypeRect || !CSkinCtrl::LoadProperties(element))
        return 0;
    m_fillColor = rect->m_fillColor;
    m_borderColor = rect->m_borderColor;
    m_borderWidth = rect->m_borderWidth;
    return 1;
}

void CSkinRectCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    const CSkinRect r = GetRect();
    const CSkinRect visible = IntersectSkinRect(r, clip);
    if (visible.IsEmpty())
        return;
    if (os::AlphaOf(m_fillColor) != 0)
        graphics.FillRectangle(os::Brush(m_fillColor), os::RectF(visible.x, visible.y, visible.width, visible.height));
    if (os::AlphaOf(m_borderColor) != 0 && m_borderWidth != 0) {
        const int64_t b = m_borderWidth / 2;
        graphics.DrawRectangle(os::Pen { os::Brush(m_borderColor), static_cast<float>(m_borderWidth) },
            os::RectF(r.x + b, r.y + b, r.width - 2 * b - 1, r.height - 2 * b - 1));
    }
}

CSkinProgressCtrl::CSkinProgressCtrl()
    : m_font(std::make_unique<os::Font>(u"돋움", 11.0f))
    , m_format(std::make_unique<os::StringFormat>())
{
    m_typeId = kSkinTypeProgress;
    m_format->alignment = os::StringAlignment::Center;
    m_format->lineAlignment = os::StringAlignment::Center;
}

CSkinProgressCtrl::~CSkinProgressCtrl() = default;

int CSkinProgressCtrl::LoadProperties(CSkinElement* element)
{
    auto* progress = dynamic_cast<CSkinProgressElement*>(element);
    if (!progress || element->m_typeId != kSkinTypeProgress || !CSkinCtrl::LoadProperties(element))
        return 0;
    m_font = std::make_unique<os::Font>(std::u16string_view(progress->m_fontFace).substr(0, kFaceCapacity),
        static_cast<float>(progress->m_fontSize), static_cast<int>(progress->m_fontStyle), os::FontUnit::Pixel);
    m_format = std::make_unique<os::StringFormat>();
    m_format->alignment = os::StringAlignment::Center;
    m_format->lineAlignment = os::StringAlignment::Center;
    m_backColor = progress->m_backgroundColor;
    m_borderColor = progress->m_borderColor;
    m_textColor = progress->m_textColor;
    CSkinImageCtrl* bar = FindSharedImage(progress->m_barImage);
    m_barPicture = bar ? bar->GetImage() : nullptr;
    return 1;
}

void CSkinProgressCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    if (element)
        m_text = u"50%"; // until the owner sets its own
}

void CSkinProgressCtrl::OnDestroy()
{
    m_font.reset();
    m_format.reset();
    m_barPicture = nullptr;
}

void CSkinProgressCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const CSkinRect r = GetRect();
    if (os::AlphaOf(m_backColor) != 0)
        graphics.FillRectangle(os::Brush(m_backColor), os::RectF(r.x, r.y, r.width, r.height));
    if (os::AlphaOf(m_borderColor) != 0)
        graphics.DrawRectangle(os::Pen { os::Brush(m_borderColor), 1 }, os::RectF(r.x, r.y, r.width - 1, r.height - 1));
    const int64_t barWidth = (int64_t(r.width) - 2) * m_percent / 100;
    if (barWidth > 0 && r.height > 2) {
        const os::RectF bar(r.x + 1, r.y + 1, barWidth, r.height - 2);
        if (m_barPicture) {
            const os::Bitmap& picture = m_barPicture->Current();
            // Cut, not squeezed, across; stretched to the bar's height.
            const int64_t columns = barWidth < picture.Width() ? barWidth : picture.Width();
            graphics.DrawImage(
                picture, os::RectF(bar.x, bar.y, columns, bar.height), os::RectF(0, 0, columns, picture.Height()));
        } else {
            graphics.FillRectangle(os::Brush(kPlainBarColor), bar);
        }
    }
    if (!m_text.empty() && m_font && m_format)
        graphics.DrawString(
            m_text, *m_font, os::RectF(r.x, r.y + 1, r.width, r.height - 1), *m_format, os::Brush(m_textColor));
}
