#pragma once

#include "os/gfx/geometry.h"
#include "os/ui/messages.h"

#include <functional>
#include <optional>
#include <string>

namespace os {

// The system's font chooser with effects: a face, a size in pixels, bold, italic,
// underline, strike-out and a text colour.
struct FontChoice {
    std::u16string face;
    int pixelSize { 12 };
    bool bold { false };
    bool italic { false };
    bool underline { false };
    bool strikeOut { false };
    Argb color { 0xFF000000 };

    bool operator==(const FontChoice&) const = default;
};

struct FontDialogRequest {
    WindowId owner { 0 };
    FontChoice initial;
    std::u16string title; // the chooser's window title
};

// Blocks the calling thread (which still serves what other threads send it) until the
// chooser is answered: the choice, or none when cancelled. Without a display that can
// show it, nothing is chosen.
std::optional<FontChoice> ShowFontDialog(const FontDialogRequest& request);

// Tests and headless runs script the answers: the handler sees every request first.
// Returns the handler it replaces; an empty one gives the chooser back.
using FontDialogHandler = std::function<std::optional<FontChoice>(const FontDialogRequest&)>;
FontDialogHandler SetFontDialogHandler(FontDialogHandler handler);

// How the display in use shows the chooser; scripted handlers go first.
void SetDisplayFontDialog(FontDialogHandler handler);

} // namespace os
