#pragma once

#include "os/gfx/geometry.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace os {

// A 32-bit picture with premultiplied alpha, owning its pixels: each pixel is one
// native-endian uint32_t 0xAARRGGBB whose colour channels are already multiplied by
// alpha, the layout that layered windows present. Rows are Stride() bytes apart.
class Bitmap {
public:
    Bitmap() = default;
    // Transparent black. A side below 1 gives an empty bitmap.
    Bitmap(int width, int height);
    ~Bitmap();
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    Bitmap Clone() const;

    bool IsEmpty() const { return m_pixels.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_width * 4; }

    uint32_t* Row(int y) { return m_pixels.data() + size_t(y) * size_t(m_width); }
    const uint32_t* Row(int y) const { return m_pixels.data() + size_t(y) * size_t(m_width); }
    uint32_t* Pixels() { return m_pixels.data(); }
    const uint32_t* Pixels() const { return m_pixels.data(); }

    // The premultiplied pixel, or 0 outside the bitmap.
    uint32_t PixelAt(int x, int y) const;
    // The same pixel as a straight (not premultiplied) colour.
    Argb ColorAt(int x, int y) const;

    // Writes an 8-bit RGBA PNG (straight alpha). False when the file cannot be written.
    bool SavePng(const std::filesystem::path& path) const;

    // The cairo surface over these pixels (null for an empty bitmap). Call MarkDirty
    // after changing pixels directly while the surface is in use.
    cairo_surface_t* Surface() const;
    void MarkDirty();

private:
    void Release();

    int m_width { 0 };
    int m_height { 0 };
    std::vector<uint32_t> m_pixels;
    // Made on first use; a picture that several UI threads draw (a shared skin picture)
    // may have it made by two of them at once, and one of the two is kept.
    mutable std::atomic<cairo_surface_t*> m_surface { nullptr };
};

// Premultiplies a straight colour.
uint32_t Premultiply(Argb color);
// Undoes Premultiply (rounded); a pixel with alpha 0 gives 0.
Argb Unpremultiply(uint32_t pixel);

} // namespace os
