#pragma once

#include "os/gfx/bitmap.h"
#include "os/gfx/geometry.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_region cairo_region_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace os {

class Font;
struct StringFormat;

enum class HatchStyle {
    Percent50, // a checkerboard of single pixels, anchored at the surface origin
};

// What fills shapes and text: one colour, or a hatch of a foreground and a background colour.
class Brush {
public:
    Brush(Argb color = 0xFF000000)
        : m_fore(color)
    {
    }
    static Brush Hatch(HatchStyle style, Argb fore, Argb back = 0)
    {
        Brush brush(fore);
        brush.m_hatch = style;
        brush.m_back = back;
        return brush;
    }

    Argb Color() const { return m_fore; }
    std::optional<HatchStyle> HatchPattern() const { return m_hatch; }
    Argb BackColor() const { return m_back; }

private:
    Argb m_fore;
    Argb m_back { 0 };
    std::optional<HatchStyle> m_hatch;
};

// What strokes lines and outlines. A width-1 pen covers exactly the pixels that the
// coordinates name (pixel centres at whole coordinates), as the skin's art expects.
struct Pen {
    Brush brush;
    float width { 1 };
};

// A 5 x 5 colour matrix applied to straight (not premultiplied) colours seen as a row
// [r g b a 1] with channels in 0..1: result = row x m. Row 4 holds the offsets.
struct ColorMatrix {
    std::array<std::array<float, 5>, 5> m {};

    static ColorMatrix Identity();
    // Red, green and blue each become 0.33 x (red + green + blue); alpha is kept.
    static ColorMatrix Grey();
    // The identity with alpha multiplied by the factor.
    static ColorMatrix AlphaScale(float factor);

    bool operator==(const ColorMatrix&) const = default;
};

// How pictures are recoloured when drawn. Edges are always clamped: a stretched picture
// repeats its border pixels rather than fading into transparency.
class ImageAttributes {
public:
    void SetColorMatrix(const ColorMatrix& matrix) { m_matrix = matrix; }
    void ClearColorMatrix() { m_matrix.reset(); }
    const std::optional<ColorMatrix>& Matrix() const { return m_matrix; }

private:
    std::optional<ColorMatrix> m_matrix;
};

// An area made of whole-pixel rectangles, or the infinite area (no clipping).
class Region {
public:
    Region(); // empty
    Region(int x, int y, int width, int height);
    ~Region();
    Region(const Region& other);
    Region& operator=(const Region& other);
    static Region Infinite();

    bool IsEmpty() const;
    bool IsInfinite() const { return m_infinite; }
    bool Contains(int x, int y) const;
    // The smallest rectangle holding the region; (0, 0, 0, 0) when empty.
    RectF Bounds() const;
    int RectCount() const;
    RectF RectAt(int index) const;

    void MakeEmpty();
    void MakeInfinite();
    void Union(int x, int y, int width, int height);
    void Union(const Region& other);
    void Intersect(int x, int y, int width, int height);
    void Intersect(const Region& other);
    void Exclude(int x, int y, int width, int height);
    void Translate(int dx, int dy);

    const cairo_region_t* Native() const { return m_region; }

private:
    cairo_region_t* m_region;
    bool m_infinite { false };
};

// Draws into a Bitmap. Coordinates are pixels; the translation moves everything drawn
// afterwards, the clip is kept in bitmap pixels (changing the translation does not move
// it). Shapes are drawn without antialiasing, text with grey antialiasing, pictures with
// bilinear filtering when stretched and pixel for pixel when not.
class Graphics {
public:
    explicit Graphics(Bitmap& target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Bitmap& Target() { return m_target; }

    // Replaces every pixel inside the clip with the colour (no blending).
    void Clear(Argb color);
    void FillRectangle(const Brush& brush, const RectF& rect);
    void FillRegion(const Brush& brush, const Region& region);
    // The outline of (x, y) .. (x + width, y + height): a width-1 pen covers
    // width + 1 by height + 1 pixels.
    void DrawRectangle(const Pen& pen, const RectF& rect);
    // Both end points included.
    void DrawLine(const Pen& pen, PointF from, PointF to);

    // The source rectangle of the picture into the destination rectangle: pixel for
    // pixel when the sizes agree, else stretched.
    void DrawImage(
        const Bitmap& image, const RectF& dest, const RectF& source, const ImageAttributes* attributes = nullptr);
    // The whole picture, unscaled, with its top-left corner at the point.
    void DrawImage(const Bitmap& image, float x, float y);

    // Text laid out in the rectangle (see TextLayout in os/gfx/font.h).
    void DrawString(std::u16string_view text, const Font& font, const RectF& layout, const StringFormat& format,
        const Brush& brush);

    void TranslateTransform(float dx, float dy);
    void ResetTransform();
    PointF Translation() const { return m_translation; }

    // Clip regions are given and returned in the current (translated) coordinates.
    void SetClip(const Region& region);
    void IntersectClip(const RectF& rect);
    void ResetClip();
    Region GetClip() const;

    // Internal to os/gfx: the cairo context, with the translation applied.
    cairo_t* Context() { return m_cr; }
    void SetSource(const Brush& brush);

private:
    void ApplyClip();

    Bitmap& m_target;
    cairo_t* m_cr { nullptr };
    PointF m_translation;
    std::optional<Region> m_clip; // device pixels; none = infinite
};

} // namespace os
