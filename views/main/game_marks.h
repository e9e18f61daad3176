#pragma once

// What the main window's lines share to show a user's game: the shared skin pictures by
// name, the class icon with its cell and a level drawn in a game's digit picture; and
// the rows of their menus.

#include <cstdint>
#include <string_view>
#include <vector>

namespace os {
class Font;
class Graphics;
class Image;
} // namespace os
class CSkinCtrl;
class CSkinMenuItemCtrl;
class CSkinPopupMenu;
class CSkinSpriteIconCtrl;

// A picture of the shared resources; null when there is none. Borrowed from the
// resource manager.
const os::Image* SharedSkinImage(std::u16string_view name);

// The font of a user's line: "돋움" 11 pixels, regular or bold.
const os::Font& LineFont(bool bold);

// The status badge, 10 x 10 pixels, 12 pixels right of and 11 below the icon's corner.
void DrawStatusBadge(os::Graphics& graphics, const os::Image& badge, int32_t iconLeft, int32_t iconTop);

// The number of digits a level is drawn with: 1, 2 or 3.
int LevelDigitCount(int32_t level);

// The game's digit picture for levels (null when the game shows none).
const os::Image* LevelDigitsOf(uint32_t gameCode);

// The level in the game's digit cells, its digits placed by the game's digit geometry
// around the icon whose top-left corner is (iconLeft, iconTop): the last digit first,
// each further one a cell width less one to the left.
void DrawLevelDigits(os::Graphics& graphics, const os::Image& digits, uint32_t gameCode, int32_t level,
    int32_t iconLeft, int32_t iconTop);

// What a user's line shows of his game: the class icon's cell, the level and the game's
// digit picture (null when the game shows no level). A class-and-level word of -1 reads as
// 0 in games that show levels; the portal shows `portalCell`.
struct RZGameMark {
    uint32_t cell { 0 };
    int32_t level { 0 };
    const os::Image* digits { nullptr };
};
RZGameMark GameMarkOf(uint32_t gameCode, uint32_t classLevelWord, uint32_t portalCell);

// The class icon of a line: a shown sprite child spanning the icon's columns from the
// line's top, which the mouse passes through. Borrowed.
CSkinSpriteIconCtrl* AddClassIcon(CSkinCtrl& line, int32_t iconX, int32_t iconWidth, int32_t iconHeight);

// A row of a popup menu, with its command data when there is any. Borrowed.
CSkinMenuItemCtrl* AddMenuItem(CSkinPopupMenu& menu, int32_t kind, uint32_t id, const char16_t* text,
    const char16_t* icon = nullptr, bool disabled = false, const std::vector<uint8_t>& data = {});
