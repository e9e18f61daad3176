#include "os/gfx/graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace os {

namespace {

void SetColor(cairo_t* cr, Argb color)
{
    cairo_set_source_rgba(
        cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0, AlphaOf(color) / 255.0);
}

// An 8 x 8 tile, repeated from the surface origin whatever the translation.
cairo_pattern_t* HatchPattern(HatchStyle style, Argb fore, Argb back)
{
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(tile));
    const int stride = cairo_image_surface_get_stride(tile) / 4;
    const uint32_t f = Premultiply(fore), b = Premultiply(back);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (style) {
            case HatchStyle::Percent50: on = (x + y) % 2 == 0; break;
            }
            data[y * stride + x] = on ? f : b;
        }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    return pattern;
}

bool IsWhole(float v)
{
    return v == std::floor(v);
}

// Colours that depend only on colours and an alpha that is only scaled: then the matrix
// works on premultiplied pixels directly and the alpha factor is a plain paint alpha.
bool IsSeparable(const ColorMatrix& cm)
{
    const auto& m = cm.m;
    for (int i = 0; i < 3; ++i)
        if (m[3][i] != 0 || m[i][3] != 0 || m[4][i] != 0)
            return false;
    return m[4][3] == 0 && m[3][3] >= 0 && m[3][3] <= 1;
}

bool ColoursAreIdentity(const ColorMatrix& cm)
{
    const ColorMatrix id = ColorMatrix::Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (cm.m[i][j] != id.m[i][j])
                return false;
    return true;
}

uint32_t ClampChannel(float v, float limit)
{
    if (!(v > 0))
        return 0;
    return uint32_t(std::lround(std::min(v, limit)));
}

// A recoloured copy of the source's (x, y, w, h), which lies inside it.
Bitmap Recolour(const Bitmap& source, int sx, int sy, int w, int h, const ColorMatrix& cm, bool separable)
{
    Bitmap out(w, h);
    const auto& m = cm.m;
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = source.Row(sy + y) + sx;
        uint32_t* dst = out.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            const float in[4] = { float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF), float(p >> 24) };
            if (separable) {
                // Premultiplied colours stay below alpha, which is unchanged here.
                const float a = in[3];
                uint32_t c[3];
                for (int j = 0; j < 3; ++j)
                    c[j] = ClampChannel(in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j], a);
                dst[x] = (p & 0xFF000000u) | (c[0] << 16) | (c[1] << 8) | c[2];
            } else {
                const Argb s = Unpremultiply(p);
                const float v[4] = { float(RedOf(s)), float(GreenOf(s)), float(BlueOf(s)), float(AlphaOf(s)) };
                uint32_t c[4];
                for (int j = 0; j < 4; ++j)
                    c[j] = ClampChannel(
                        v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j] + 255.0f * m[4][j], 255);
                dst[x] = Premultiply(MakeArgb(uint8_t(c[3]), uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])));
            }
        }
    }
    return out;
}

} // namespace

ColorMatrix ColorMatrix::Identity()
{
    ColorMatrix cm;
    for (int i = 0; i < 5; ++i)
        cm.m[i][i] = 1;
    return cm;
}

ColorMatrix ColorMatrix::Grey()
{
    ColorMatrix cm = Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cm.m[i][j] = 0.33f;
    return cm;
}

ColorMatrix ColorMatrix::AlphaScale(float factor)
{
    ColorMatrix cm = Identity();
    cm.m[3][3] = factor;
    return cm;
}

// ---- Region ----

Region::Region()
    : m_region(cairo_region_create())
{
}

Region::Region(int x, int y, int width, int height)
{
    const cairo_rectangle_int_t rect { x, y, std::max(width, 0), std::max(height, 0) };
    m_region = cairo_region_create_rectangle(&rect);
}

Region::~Region()
{
    cairo_region_destroy(m_region);
}

namespace {

// A copy made without cairo_region_copy, whose leaks are GDK's alone
// (os/gfx/sanitizer_suppressions.h).
cairo_region_t* CopyOf(const cairo_region_t* region)
{
    cairo_region_t* copy = cairo_region_create();
    cairo_region_union(copy, region);
    return copy;
}

} // namespace

Region::Region(const Region& other)
    : m_region(CopyOf(other.m_region))
    , m_infinite(other.m_infinite)
{
}

Region& Region::operator=(const Region& other)
{
    if (this != &other) {
        cairo_region_t* copy = CopyOf(other.m_region);
        cairo_region_destroy(m_region);
        m_region = copy;
        m_infinite = other.m_infinite;
    }
    return *this;
}

Region Region::Infinite()
{
    Region region;
    region.m_infinite = true;
    return region;
}

bool Region::IsEmpty() const
{
    return !m_infinite && cairo_region_is_empty(m_region);
}

bool Region::Contains(int x, int y) const
{
    return m_infinite || cairo_region_contains_point(m_region, x, y);
}

RectF Region::Bounds() const
{
    if (m_infinite)
        return { -4194304.0f, -4194304.0f, 8388608.0f, 8388608.0f };
    cairo_rectangle_int_t r;
    cairo_region_get_extents(m_region, &r);
    return { r.x, r.y, r.width, r.height };
}

int Region::RectCount() const
{
    return m_infinite ? 0 : cairo_region_num_rectangles(m_region);
}

RectF Region::RectAt(int index) const
{
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(m_region, index, &r);
    return { r.x, r.y, r.width, r.height };
}

void Region::MakeEmpty()
{
    cairo_region_destroy(m_region);
    m_region = cairo_region_create();
    m_infinite = false;
}

void Region::MakeInfinite()
{
    MakeEmpty();
    m_infinite = true;
}

void Region::Union(int x, int y, int width, int height)
{
    if (m_infinite || width <= 0 || height <= 0)
        return;
    const cairo_rectangle_int_t rect { x, y, width, height };
    cairo_region_union_rectangle(m_region, &rect);
}

void Region::Union(const Region& other)
{
    if (other.m_infinite)
        MakeInfinite();
    else if (!m_infinite)
        cairo_region_union(m_region, other.m_region);
}

void Region::Intersect(int x, int y, int width, int height)
{
    Intersect(Region(x, y, width, height));
}

void Region::Intersect(const Region& other)
{
    if (other.m_infinite)
        return;
    if (m_infinite) {
        *this = other;
        return;
    }
    cairo_region_intersect(m_region, other.m_region);
}

void Region::Exclude(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    if (m_infinite) {
        // Whole-pixel coordinates are bounded in practice; this stands in for "everything".
        const cairo_rectangle_int_t all { -4194304, -4194304, 8388608, 8388608 };
        cairo_region_destroy(m_region);
        m_region = cairo_region_create_rectangle(&all);
        m_infinite = false;
    }
    const cairo_rectangle_int_t rect { x, y, width, height };
    cairo_region_subtract_rectangle(m_region, &rect);
}

void Region::Translate(int dx, int dy)
{
    if (!m_infinite)
        cairo_region_translate(m_region, dx, dy);
}

// ---- Graphics ----

Graphics::Graphics(Bitmap& target)
    : m_target(target)
{
    cairo_surface_t* surface = target.Surface();
    if (surface) {
        m_cr = cairo_create(surface);
    } else {
        // An empty bitmap still gets a working (1 x 1, thrown away) surface, so that calls are harmless.
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        m_cr = cairo_create(scratch);
        cairo_surface_destroy(scratch);
    }
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
}

Graphics::~Graphics()
{
    cairo_surface_flush(cairo_get_target(m_cr));
    cairo_destroy(m_cr);
}

void Graphics::SetSource(const Brush& brush)
{
    if (auto style = brush.HatchPattern()) {
        cairo_pattern_t* pattern = HatchPattern(*style, brush.Color(), brush.BackColor());
        // Anchor the tile at the surface origin, not at the translated origin.
        cairo_matrix_t matrix;
        cairo_matrix_init_translate(&matrix, m_translation.x, m_translation.y);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_set_source(m_cr, pattern);
        cairo_pattern_destroy(pattern);
    } else {
        SetColor(m_cr, brush.Color());
    }
}

void Graphics::Clear(Argb color)
{
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    SetColor(m_cr, color);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void Graphics::FillRectangle(const Brush& brush, const RectF& rect)
{
    if (rect.IsEmpty())
        return;
    SetSource(brush);
    cairo_rectangle(m_cr, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(m_cr);
}

void Graphics::FillRegion(const Brush& brush, const Region& region)
{
    if (region.IsInfinite()) {
        SetSource(brush);
        cairo_paint(m_cr);
        return;
    }
    for (int i = 0; i < region.RectCount(); ++i) {
        const RectF r = region.RectAt(i);
        cairo_rectangle(m_cr, r.x, r.y, r.width, r.height);
    }
    SetSource(brush);
    cairo_fill(m_cr);
}

void Graphics::DrawRectangle(const Pen& pen, const RectF& rect)
{
    if (rect.width < 0 || rect.height < 0 || pen.width <= 0)
        return;
    SetSource(pen.brush);
    cairo_set_line_width(m_cr, pen.width);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
    // Pixel centres lie half a pixel into cairo's pixels.
    cairo_rectangle(m_cr, rect.x + 0.5, rect.y + 0.5, rect.width, rect.height);
    cairo_stroke(m_cr);
}

void Graphics::DrawLine(const Pen& pen, PointF from, PointF to)
{
    if (pen.width <= 0)
        return;
    SetSource(pen.brush);
    // A one-pixel line across or down whole pixels covers a box of them, which cairo
    // fills without tracing the stroke's outline: the same pixels, a fraction of the work.
    if (pen.width == 1 && (from.x == to.x || from.y == to.y) && IsWhole(from.x) && IsWhole(from.y) && IsWhole(to.x)
        && IsWhole(to.y) && IsWhole(m_translation.x) && IsWhole(m_translation.y)) {
        const float left = std::min(from.x, to.x), top = std::min(from.y, to.y);
        cairo_rectangle(m_cr, left, top, std::max(from.x, to.x) - left + 1, std::max(from.y, to.y) - top + 1);
        cairo_fill(m_cr);
        return;
    }
    cairo_set_line_width(m_cr, pen.width);
    // Square caps reach half the width past each end, so that both end pixels are drawn.
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(m_cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(m_cr, to.x + 0.5, to.y + 0.5);
    cairo_stroke(m_cr);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
}

void Graphics::DrawImage(const Bitmap& image, float x, float y)
{
    DrawImage(image, { x, y, float(image.Width()), float(image.Height()) },
        { 0.0f, 0.0f, float(image.Width()), float(image.Height()) });
}

void Graphics::DrawImage(const Bitmap& image, const RectF& dest, const RectF& source, const ImageAttributes* attributes)
{
    if (image.IsEmpty() || dest.IsEmpty() || source.IsEmpty())
        return;
    // The whole-pixel part of the source that lies on the picture; edges clamp to it.
    const int sx = std::clamp(int(std::floor(source.x)), 0, image.Width() - 1);
    const int sy = std::clamp(int(std::floor(source.y)), 0, image.Height() - 1);
    const int sr = std::clamp(int(std::ceil(source.Right())), sx + 1, image.Width());
    const int sb = std::clamp(int(std::ceil(source.Bottom())), sy + 1, image.Height());

    const ColorMatrix* matrix = attributes && attributes->Matrix() ? &*attributes->Matrix() : nullptr;
    if (matrix && *matrix == ColorMatrix::Identity())
        matrix = nullptr;
    double paintAlpha = 1;
    Bitmap recoloured;
    cairo_surface_t* sourceSurface = nullptr;
    double originX = 0, originY = 0; // where the sampled surface's (0, 0) lies in picture pixels
    if (matrix) {
        const bool separable = IsSeparable(*matrix);
        if (separable)
            paintAlpha = matrix->m[3][3];
        if (!separable || !ColoursAreIdentity(*matrix)) {
            recoloured = Recolour(image, sx, sy, sr - sx, sb - sy, *matrix, separable);
            sourceSurface = cairo_surface_reference(recoloured.Surface());
            originX = sx;
            originY = sy;
        }
    }
    if (!sourceSurface) {
        cairo_surface_t* whole = image.Surface();
        cairo_surface_mark_dirty(whole);
        if (sx == 0 && sy == 0 && sr == image.Width() && sb == image.Height()) {
            sourceSurface = cairo_surface_reference(whole);
        } else {
            sourceSurface = cairo_surface_create_for_rectangle(whole, sx, sy, sr - sx, sb - sy);
            originX = sx;
            originY = sy;
        }
    }
    if (paintAlpha <= 0) {
        cairo_surface_destroy(sourceSurface);
        return;
    }

    const bool oneToOne = dest.width == source.width && dest.height == source.height && IsWhole(dest.x)
        && IsWhole(dest.y) && IsWhole(source.x) && IsWhole(source.y) && IsWhole(m_translation.x)
        && IsWhole(m_translation.y);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sourceSurface);
    cairo_surface_destroy(sourceSurface);
    // Destination -> picture: scale, then move to the source rectangle, relative to the sampled surface.
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, source.x - originX, source.y - originY);
    cairo_matrix_scale(&m, source.width / dest.width, source.height / dest.height);
    cairo_matrix_translate(&m, -dest.x, -dest.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, oneToOne ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

    cairo_save(m_cr);
    cairo_set_source(m_cr, pattern);
    cairo_rectangle(m_cr, dest.x, dest.y, dest.width, dest.height);
    if (paintAlpha >= 1) {
        cairo_fill(m_cr);
    } else {
        cairo_clip(m_cr);
        cairo_paint_with_alpha(m_cr, paintAlpha);
    }
    cairo_restore(m_cr);
    cairo_pattern_destroy(pattern);
}

void Graphics::TranslateTransform(float dx, float dy)
{
    m_translation.x += dx;
    m_translation.y += dy;
    cairo_translate(m_cr, dx, dy);
}

void Graphics::ResetTransform()
{
    m_translation = {};
    cairo_identity_matrix(m_cr);
}

void Graphics::ApplyClip()
{
    cairo_reset_clip(m_cr);
    if (!m_clip)
        return;
    // Not cairo_save/restore: restoring would drop the new clip with the matrix.
    cairo_matrix_t matrix;
    cairo_get_matrix(m_cr, &matrix);
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    for (int i = 0; i < m_clip->RectCount(); ++i) {
        const RectF r = m_clip->RectAt(i);
        cairo_rectangle(m_cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(m_cr); // an empty path clips everything away
    cairo_set_matrix(m_cr, &matrix);
}

void Graphics::SetClip(const Region& region)
{
    if (region.IsInfinite()) {
        ResetClip();
        return;
    }
    Region device = region;
    device.Translate(int(std::lround(m_translation.x)), int(std::lround(m_translation.y)));
    m_clip = device;
    ApplyClip();
}

void Graphics::IntersectClip(const RectF& rect)
{
    const int l = int(std::floor(rect.x)), t = int(std::floor(rect.y));
    Region region(l, t, int(std::ceil(rect.Right())) - l, int(std::ceil(rect.Bottom())) - t);
    Region current = GetClip();
    current.Intersect(region);
    SetClip(current);
}

void Graphics::ResetClip()
{
    m_clip.reset();
    ApplyClip();
}

Region Graphics::GetClip() const
{
    if (!m_clip)
        return Region::Infinite();
    Region world = *m_clip;
    world.Translate(-int(std::lround(m_translation.x)), -int(std::lround(m_translation.y)));
    return world;
}

} // namespace os
