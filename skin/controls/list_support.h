#pragma once

#include "os/gfx/graphics.h"
#include "skin/ctrl.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// For children stacked top-down in order (each one's top at or below the previous
// one's, as the list, stack and group layouts place them): the index range [first,
// end) of those that meet the rows top to bottom. Two binary searches, so that painting
// and hit testing a list of thousands look at the few rows on the screen.
inline void SkinRowsBetween(
    const std::vector<std::unique_ptr<CSkinCtrl>>& children, int32_t top, int32_t bottom, size_t& first, size_t& end)
{
    const auto begin = children.begin();
    const auto from = std::partition_point(
        begin, children.end(), [top](const auto& child) { return child->BottomAnchor().GetValue() < top; });
    const auto to = std::partition_point(
        from, children.end(), [bottom](const auto& child) { return child->TopAnchor().GetValue() <= bottom; });
    first = static_cast<size_t>(from - begin);
    end = static_cast<size_t>(to - begin);
}

// A one-pixel line between two pixels, both included.
inline void SkinDrawLine(os::Graphics& graphics, os::Argb color, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    graphics.DrawLine(
        os::Pen { os::Brush(color), 1 }, os::PointF { float(x1), float(y1) }, os::PointF { float(x2), float(y2) });
}
