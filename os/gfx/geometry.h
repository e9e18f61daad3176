#pragma once

#include <cstdint>
#include <type_traits>

namespace os {

// A colour as 0xAARRGGBB, not premultiplied (alpha in the high byte).
using Argb = uint32_t;

constexpr uint8_t AlphaOf(Argb c)
{
    return static_cast<uint8_t>(c >> 24);
}
constexpr uint8_t RedOf(Argb c)
{
    return static_cast<uint8_t>(c >> 16);
}
constexpr uint8_t GreenOf(Argb c)
{
    return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t BlueOf(Argb c)
{
    return static_cast<uint8_t>(c);
}
constexpr Argb MakeArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return (Argb(a) << 24) | (Argb(r) << 16) | (Argb(g) << 8) | Argb(b);
}

struct PointF {
    float x { 0 };
    float y { 0 };
};

// A rectangle by its top-left corner and size, in pixels. Any numbers convert without a
// cast, so that callers holding whole-pixel rectangles stay simple.
struct RectF {
    float x { 0 };
    float y { 0 };
    float width { 0 };
    float height { 0 };

    constexpr RectF() = default;
    template <typename X, typename Y, typename W, typename H>
    requires(std::is_arithmetic_v<X>&& std::is_arithmetic_v<Y>&& std::is_arithmetic_v<W>&&
            std::is_arithmetic_v<H>) constexpr RectF(X x_, Y y_, W w, H h)
        : x(float(x_))
        , y(float(y_))
        , width(float(w))
        , height(float(h))
    {
    }

    constexpr float Right() const { return x + width; }
    constexpr float Bottom() const { return y + height; }
    constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
    constexpr bool operator==(const RectF&) const = default;
};

} // namespace os
