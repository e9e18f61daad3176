#include "os/gfx/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <utility>

namespace os {

namespace {

uint32_t MulDiv255(uint32_t a, uint32_t b)
{
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

} // namespace

uint32_t Premultiply(Argb color)
{
    const uint32_t a = AlphaOf(color);
    if (a == 255)
        return color;
    return (a << 24) | (MulDiv255(RedOf(color), a) << 16) | (MulDiv255(GreenOf(color), a) << 8)
        | MulDiv255(BlueOf(color), a);
}

Argb Unpremultiply(uint32_t pixel)
{
    const uint32_t a = pixel >> 24;
    if (a == 255)
        return pixel;
    if (a == 0)
        return 0;
    auto channel = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
    return (a << 24) | (channel((pixel >> 16) & 0xFF) << 16) | (channel((pixel >> 8) & 0xFF) << 8)
        | channel(pixel & 0xFF);
}

Bitmap::Bitmap(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    m_width = width;
    m_height = height;
    m_pixels.assign(size_t(width) * size_t(height), 0);
}

Bitmap::~Bitmap()
{
    Release();
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : m_width(std::exchange(other.m_width, 0))
    , m_height(std::exchange(other.m_height, 0))
    , m_pixels(std::move(other.m_pixels))
    , m_surface(other.m_surface.exchange(nullptr))
{
    other.m_pixels.clear();
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    if (this != &other) {
        Release();
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_pixels = std::move(other.m_pixels);
        other.m_pixels.clear();
        m_surface.store(other.m_surface.exchange(nullptr));
    }
    return *this;
}

void Bitmap::Release()
{
    if (cairo_surface_t* surface = m_surface.exchange(nullptr)) {
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
}

Bitmap Bitmap::Clone() const
{
    Bitmap copy;
    copy.m_width = m_width;
    copy.m_height = m_height;
    copy.m_pixels = m_pixels;
    return copy;
}

uint32_t Bitmap::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return Row(y)[x];
}

Argb Bitmap::ColorAt(int x, int y) const
{
    return Unpremultiply(PixelAt(x, y));
}

cairo_surface_t* Bitmap::Surface() const
{
    cairo_surface_t* surface = m_surface.load(std::memory_order_acquire);
    if (surface || m_pixels.empty())
        return surface;
    // The pixel vector never reallocates while the bitmap lives (moves keep the buffer).
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(m_pixels.data()));
    cairo_surface_t* made = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, m_width, m_height, Stride());
    if (m_surface.compare_exchange_strong(surface, made, std::memory_order_acq_rel))
        return made;
    cairo_surface_destroy(made); // another thread made one first
    return surface;
}

void Bitmap::MarkDirty()
{
    if (cairo_surface_t* surface = m_surface.load(std::memory_order_acquire))
        cairo_surface_mark_dirty(surface);
}

bool Bitmap::SavePng(const std::filesystem::path& path) const
{
    if (IsEmpty())
        return false;
    cairo_surface_t* surface = Surface();
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace os
