#pragma once

#include "os/ui/window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace os {

// The system's own popup menu, for the few menus the program does not skin.
struct PopupMenuItem {
    uint32_t id { 0 }; // non-zero
    std::u16string text;
};

struct PopupMenuRequest {
    WindowId owner { 0 };
    Point screen; // its top-left corner
    std::vector<PopupMenuItem> items;
};

// Blocks the calling thread (which still serves what other threads send it) until the
// menu closes. The chosen item's id; 0 when the menu was closed without a choice, or
// when no display can show it.
uint32_t TrackPopupMenu(const PopupMenuRequest& request);

// Tests and headless runs script the answers: the handler sees every menu first.
// Returns the handler it replaces; an empty one gives the menus back.
using PopupMenuHandler = std::function<uint32_t(const PopupMenuRequest&)>;
PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler);

// How the display in use shows menus; scripted handlers go first.
void SetDisplayPopupMenu(PopupMenuHandler handler);

} // namespace os
