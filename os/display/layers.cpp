#include "os/display/layers.h"

#include "os/ui/window_registry.h"

namespace os::detail {

namespace {

void Collect(WindowId window, Point origin, const Rect& clip, const std::shared_ptr<const std::vector<Rect>>& region,
    Point regionOrigin, std::vector<Layer>& layers, TakeDamage take)
{
    auto record = FindWindow(window);
    if (!record || !record->visible || record->minimized)
        return;
    const Rect screen = record->rect.Offset(origin.x, origin.y);
    const Rect visible = screen.Intersect(clip);
    if (visible.IsEmpty())
        return;
    if (record->surface || !record->parent) {
        Layer& layer
            = layers.emplace_back(Layer { record->surface, screen, visible, !record->layered, region, regionOrigin });
        if (take == TakeDamage::Yes) {
            if (!record->unseen.whole) {
                layer.damage.Clear();
                for (const Rect& rect : record->unseen.rects)
                    layer.damage.Add(rect.Offset(screen.left, screen.top).Intersect(visible));
            }
            record->unseen.Clear();
        }
    }
    for (WindowId child : ChildWindows(window))
        Collect(child, { screen.left, screen.top }, visible, region, regionOrigin, layers, take);
}

} // namespace

void CollectLayersLocked(WindowId window, Point origin, const Rect& clip, std::vector<Layer>& layers, TakeDamage take)
{
    auto record = FindWindow(window);
    if (!record)
        return;
    const Rect screen = record->rect.Offset(origin.x, origin.y);
    Collect(window, origin, clip, record->region, { screen.left, screen.top }, layers, take);
}

} // namespace os::detail
