#pragma once

// What the main window's lines share to show a user's game: the shared skin pictures by
// name and a level drawn in a game's digit picture.

#include <cstdint>
#include <string_view>

namespace os {
class Graphics;
class Image;
} // namespace os

// A picture of the shared resources; null when there is none. Borrowed from the
// resource manager.
const os::Image* SharedSkinImage(std::u16string_view name);

// The number of digits a level is drawn with: 1, 2 or 3.
int LevelDigitCount(int32_t level);

// The game's digit picture for levels (null when the game shows none).
const os::Image* LevelDigitsOf(uint32_t gameCode);

// The level in the game's digit cells, its digits placed by the game's digit geometry
// around the icon whose top-left corner is (iconLeft, iconTop): the last digit first,
// each further one a cell width less one to the left.
void DrawLevelDigits(os::Graphics& graphics, const os::Image& digits, uint32_t gameCode, int32_t level,
    int32_t iconLeft, int32_t iconTop);
