#pragma once

// What a top-level window shows: its picture and those of its visible children, for
// the displays' own use.

#include "os/ui/window.h"
#include "os/ui/window_registry.h"

#include <memory>
#include <vector>

namespace os::detail {

// One window's picture placed on the screen, clipped to its parents.
struct Layer {
    std::shared_ptr<Bitmap> picture; // null: an unpainted window, drawn white
    Rect screen; // where the picture goes
    Rect clip;
    bool opaque { true };
    // The top-level window's region (null: none) and where that window stands.
    std::shared_ptr<const std::vector<Rect>> region;
    Point regionOrigin;
    // With TakeDamage: what changed in the picture since the last take, on the screen
    // (clipped), or all of it.
    Damage damage { .whole = true };
};

enum class TakeDamage { No, Yes };
// Collects the window and its visible children, back to front, offset by the origin
// and clipped; StateLock() is held. With TakeDamage::Yes each layer takes what changed in
// its picture since the last take (the display's one reader).
void CollectLayersLocked(
    WindowId window, Point origin, const Rect& clip, std::vector<Layer>& layers, TakeDamage take = TakeDamage::No);

} // namespace os::detail
