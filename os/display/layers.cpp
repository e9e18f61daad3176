#include "os/display/layers.h"

#include "os/ui/window_registry.h"

namespace os::detail {

void CollectLayersLocked(WindowId window, Point origin, const Rect& clip, std::vector<Layer>& layers)
{
    auto record = FindWindow(window);
    if (!record || !record->visible || record->minimized)
        return;
    const Rect screen = record->rect.Offset(origin.x, origin.y);
    const Rect visible = screen.Intersect(clip);
    if (visible.IsEmpty())
        return;
    if (record->surface || !record->parent)
        layers.push_back(Layer { record->surface, screen, visible, !record->layered });
    for (WindowId child : ChildWindows(window))
        CollectLayersLocked(child, { screen.left, screen.top }, visible, layers);
}

} // namespace os::detail
