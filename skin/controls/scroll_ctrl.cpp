#include "skin/controls/scroll_ctrl.h"

#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/ui/input.h"
#include "skin/controls/image_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"

#include <algorithm>

namespace {

bool Inside(const CSkinRect& r, int32_t x, int32_t y)
{
    return x >= r.x && y >= r.y && int64_t { x } < int64_t { r.x } + r.width
        && int64_t { y } < int64_t { r.y } + r.height;
}

// One of the three pieces of a bar picture, when its place meets the clip.
void DrawPiece(os::Graphics& graphics, const os::Bitmap& picture, const CSkinRect& clip, const CSkinRect& dest,
    const CSkinRect& source)
{
    if (dest.IsEmpty() || source.IsEmpty() || IntersectSkinRect(dest, clip).IsEmpty())
        return;
    graphics.DrawImage(picture, os::RectF(dest.x, dest.y, dest.width, dest.height),
        os::RectF(source.x, source.y, source.width, source.height));
}

} // namespace

CSkinScrollCtrl::CSkinScrollCtrl()
{
    m_typeId = kSkinTypeScroll;
}

CSkinScrollCtrl::~CSkinScrollCtrl() = default;

int CSkinScrollCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeScroll)
        return 0;
    return LoadScrollProperties(dynamic_cast<CSkinScrollElement*>(element));
}

int CSkinScrollCtrl::LoadScrollProperties(CSkinScrollElement* element)
{
    if (!element || !CSkinCtrl::LoadProperties(element))
        return 0;
    if (CSkinImageCtrl* track = FindSharedImage(element->m_trackImage)) {
        m_track = track->GetImage();
        m_trackTop = track->GetTopBorder();
        m_trackBottom = track->GetBottomBorder();
    }
    if (CSkinImageCtrl* thumb = FindSharedImage(element->m_thumbImage)) {
        m_thumb = thumb->GetImage();
        m_thumbTop = thumb->GetTopBorder();
        m_thumbBottom = thumb->GetBottomBorder();
    }
    m_topMargin = static_cast<int32_t>(element->m_topMargin);
    m_bottomMargin = static_cast<int32_t>(element->m_bottomMargin);
    return 1;
}

void CSkinScrollCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    m_flags |= kSkinWheel;
    // Each bar edge is an expression relative to this control, or by default the
    // track's width at the control's right edge, over its whole height.
    auto* scroll = dynamic_cast<CSkinScrollElement*>(element);
    const auto place = [this](CSkinAnchor& anchor, const std::u16string* expression, const char16_t* reference,
                           int32_t offset, CSkinAnchor* fallback) {
        if (expression && !expression->empty())
            ParseAnchorExpression(anchor, *expression + reference, this);
        else
            anchor.SetRelative(offset, fallback);
    };
    const int32_t trackWidth = m_track ? m_track->Width() : 0;
    place(m_barLeft, scroll ? &scroll->m_barLeftAnchor : nullptr, u":this.left_anchor", -trackWidth, &m_right);
    place(m_barRight, scroll ? &scroll->m_barRightAnchor : nullptr, u":this.right_anchor", 0, &m_right);
    place(m_barTop, scroll ? &scroll->m_barTopAnchor : nullptr, u":this.top_anchor", 0, &m_top);
    place(m_barBottom, scroll ? &scroll->m_barBottomAnchor : nullptr, u":this.bottom_anchor", 0, &m_bottom);
    UpdateThumb();
    ApplyScroll(SkinRepaint::Later);
}

void CSkinScrollCtrl::OnDestroy()
{
    m_track = nullptr;
    m_thumb = nullptr;
}

CSkinCtrl* CSkinScrollCtrl::Content() const
{
    return FindChild(u"inner_content");
}

int32_t CSkinScrollCtrl::BarLength() const
{
    return SkinWrap32(int64_t { m_barBottom.GetValue() } - m_barTop.GetValue() + 1);
}

int32_t CSkinScrollCtrl::VisibleHeight() const
{
    return SkinWrap32(int64_t { BarLength() } - m_topMargin - m_bottomMargin);
}

int32_t CSkinScrollCtrl::ContentHeight() const
{
    CSkinCtrl* content = Content();
    if (!content)
        return 0;
    CSkinRect bounds;
    content->GetChildrenBounds(bounds);
    return bounds.height;
}

int32_t CSkinScrollCtrl::GetMaxPos() const
{
    return std::max(0, SkinWrap32(int64_t { BarLength() } - m_thumbLength));
}

CSkinRect CSkinScrollCtrl::GetBarRect() const
{
    const int32_t left = m_barLeft.GetValue();
    const int32_t top = m_barTop.GetValue();
    return { left, top, SkinWrap32(int64_t { m_barRight.GetValue() } - left + 1), BarLength() };
}

void CSkinScrollCtrl::UpdateThumb()
{
    const int64_t bar = BarLength();
    const int64_t visible = VisibleHeight();
    if (bar < 0 || visible < 0)
        return;
    const int64_t content = ContentHeight();
    if (visible < content)
        m_thumbLength = static_cast<int32_t>(visible * bar / content);
    else {
        m_position = 0;
        m_thumbLength = static_cast<int32_t>(bar);
    }
    m_thumbLength = std::max(m_thumbLength, SkinWrap32(int64_t { m_thumbTop } + m_thumbBottom));
    // After the shortest thumb is applied, so that a long list cannot leave the thumb
    // hanging past the bar's end.
    m_position = std::clamp(m_position, 0, GetMaxPos());
}

int32_t CSkinScrollCtrl::GetContentOffset() const
{
    const int64_t bar = BarLength();
    const int64_t visible = VisibleHeight();
    const int64_t content = ContentHeight();
    if (bar < 0 || visible < 0 || visible >= content || m_thumbLength >= bar)
        return 0;
    return SkinWrap32((content - visible) * m_position / (bar - m_thumbLength));
}

void CSkinScrollCtrl::ApplyScroll(SkinRepaint repaint)
{
    if (BarLength() < 0 || VisibleHeight() < 0)
        return;
    if (CSkinCtrl* content = Content())
        content->TopAnchor().SetRelative(SkinWrap32(int64_t { m_topMargin } - GetContentOffset()), &m_top);
    if (repaint == SkinRepaint::Now)
        Invalidate();
}

int CSkinScrollCtrl::MoveTo(int32_t position, SkinRepaint repaint)
{
    if (position == m_position)
        return 0;
    m_position = position;
    ApplyScroll(repaint);
    return 1;
}

void CSkinScrollCtrl::ScrollToTop(SkinRepaint repaint)
{
    m_position = 0;
    HideSkinBubble();
    ApplyScroll(repaint);
}

void CSkinScrollCtrl::ScrollTo(int32_t offset, SkinRepaint repaint)
{
    const int32_t last = GetMaxPos();
    m_position = static_cast<uint32_t>(offset) <= static_cast<uint32_t>(last) ? offset : last;
    HideSkinBubble();
    ApplyScroll(repaint);
}

void CSkinScrollCtrl::ScrollBy(int32_t delta, SkinRepaint repaint)
{
    const int32_t position = static_cast<int32_t>(std::clamp<int64_t>(int64_t { m_position } + delta, 0, GetMaxPos()));
    if (position == m_position)
        return;
    HideSkinBubble();
    MoveTo(position, repaint);
}

void CSkinScrollCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code == kSkinNotifySizeChanged) {
        UpdateThumb();
        ApplyScroll(SkinRepaint::Now);
        return;
    }
    CSkinCtrl::OnNotify(code, sender, value);
}

CSkinCtrl* CSkinScrollCtrl::HitTest(int32_t x, int32_t y, uint32_t required)
{
    const CSkinRect own = GetRect();
    if (!(m_flags & kSkinClipOwnRegion) || !Inside(own, x, y))
        return CSkinCtrl::HitTest(x, y, required);
    const CSkinRect view { own.x, SkinWrap32(int64_t { own.y } + m_topMargin), own.width,
        SkinWrap32(int64_t { own.height } - m_topMargin - m_bottomMargin) };
    if (Inside(view, x, y) || Inside(GetBarRect(), x, y))
        return CSkinCtrl::HitTest(x, y, required);
    const bool self
        = (m_flags & kSkinVisible) && (m_flags & required) == required && !(m_flags & kSkinMouseTransparent);
    return self ? this : nullptr;
}

CSkinCtrl* CSkinScrollCtrl::HitTestDrop(const SkinDataFormat& format, int32_t x, int32_t y)
{
    CSkinCtrl* found = CSkinCtrl::HitTestDrop(format, x, y);
    if (int64_t { y } <= int64_t { m_top.GetValue() } + kDragEdge)
        ScrollBy(-kLineStep, SkinRepaint::Now);
    else if (int64_t { y } >= int64_t { m_bottom.GetValue() } - kDragEdge)
        ScrollBy(kLineStep, SkinRepaint::Now);
    return found;
}

void CSkinScrollCtrl::GetClipRegion(os::Region& region)
{
    const CSkinRect own = GetRect();
    const CSkinRect bar = GetBarRect();
    region.MakeEmpty();
    region.Union(own.x, SkinWrap32(int64_t { own.y } + m_topMargin), own.width,
        SkinWrap32(int64_t { own.height } - m_topMargin - m_bottomMargin));
    region.Union(bar.x, bar.y, bar.width, bar.height);
}

void CSkinScrollCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    const int32_t left = m_barLeft.GetValue();
    const int32_t top = m_barTop.GetValue();
    const int32_t length = BarLength();
    if (m_track) {
        const os::Bitmap& picture = m_track->Current();
        const int32_t W = picture.Width(), H = picture.Height(), Tt = m_trackTop, Tb = m_trackBottom;
        const int32_t middle = length - Tt - Tb;
        DrawPiece(graphics, picture, clip, { left, top, W, Tt }, { 0, 0, W, Tt });
        DrawPiece(graphics, picture, clip, { left, top + Tt, W, middle }, { 0, Tt, W, H - Tt - Tb });
        DrawPiece(graphics, picture, clip, { left, top + Tt + middle, W, Tb }, { 0, H - Tb, W, Tb });
    }
    if (m_thumb) {
        const os::Bitmap& picture = m_thumb->Current();
        const int32_t W = picture.Width(), H = picture.Height(), Ut = m_thumbTop, Ub = m_thumbBottom;
        const int32_t x = left + 1, y = top + m_position + 1;
        const int32_t middle = m_thumbLength - Ut - Ub - 2;
        DrawPiece(graphics, picture, clip, { x, y, W, Ut }, { 0, 0, W, Ut });
        DrawPiece(graphics, picture, clip, { x, y + Ut, W, middle }, { 0, Ut, W, H - Ut - Ub });
        DrawPiece(graphics, picture, clip, { x, y + Ut + std::max(middle, 0), W, Ub }, { 0, H - Ub, W, Ub });
    }
}

void CSkinScrollCtrl::OnMouseLButtonDown(uint32_t, int32_t x, int32_t y)
{
    if (!m_thumb)
        return;
    // The bar's left edge in local coordinates; the thumb's extent is measured from
    // the bar's top, which is the control's top unless a template moves the bar.
    const int32_t barX = m_barLeft.GetValue() - m_left.GetValue();
    if (x < barX || x > barX + m_thumb->Width())
        return;
    if (y >= m_position && y <= m_position + m_thumbLength) {
        m_pressX = x;
        m_pressY = y;
        m_pressPosition = m_position;
        m_dragging = 1;
        SetCapture();
        return;
    }
    ScrollBy(y < m_position ? -kPageStep : kPageStep, SkinRepaint::Now);
}

void CSkinScrollCtrl::OnMouseMove(uint32_t, int32_t, int32_t y)
{
    // While dragging the control holds the capture, so the point is local.
    if (!m_dragging)
        return;
    MoveTo(static_cast<int32_t>(std::clamp<int64_t>(int64_t { m_pressPosition } + y - m_pressY, 0, GetMaxPos())),
        SkinRepaint::Now);
}

void CSkinScrollCtrl::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    if (!m_dragging)
        return;
    m_dragging = 0;
    ReleaseCapture();
}

void CSkinScrollCtrl::OnMouseWheel(uint32_t, int32_t, int32_t, int32_t delta)
{
    ScrollBy(delta <= 0 ? kLineStep : -kLineStep, SkinRepaint::Now);
}

void CSkinScrollCtrl::OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous)
{
    switch (virtualKey) {
    case os::kVkUp: ScrollBy(-kLineStep, SkinRepaint::Now); return;
    case os::kVkDown: ScrollBy(kLineStep, SkinRepaint::Now); return;
    // Moving the thumb by its own length moves the content by the visible height.
    case os::kVkPrior: ScrollBy(-std::max(m_thumbLength, 1), SkinRepaint::Now); return;
    case os::kVkNext: ScrollBy(std::max(m_thumbLength, 1), SkinRepaint::Now); return;
    case os::kVkHome: ScrollToTop(SkinRepaint::Now); return;
    case os::kVkEnd: ScrollTo(-1, SkinRepaint::Now); return;
    default: CSkinCtrl::OnKeyDown(virtualKey, repeat, scanCode, extended, previous);
    }
}

CSkinScrollExCtrl::CSkinScrollExCtrl()
{
    m_typeId = kSkinTypeScrollEx;
}

CSkinScrollExCtrl::~CSkinScrollExCtrl() = default;

int CSkinScrollExCtrl::LoadProperties(CSkinElement* element)
{
    // Read as a type 20 element without touching the element: templates are shared.
    if (!element || element->m_typeId != kSkinTypeScrollEx)
        return 0;
    return LoadScrollProperties(dynamic_cast<CSkinScrollElement*>(element));
}
