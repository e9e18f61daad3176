#pragma once

#include "os/gfx/graphics.h"
#include "skin/ctrl.h"

#include <cstdint>

namespace os {
class Image;
}

// The icon sheet of a game: a grid ten cells wide of 21 x 21 pixel cells, held by
// whoever knows the games (the portal layer registers its lookup at start-up); null
// when the game has none. The picture is borrowed, and lives as long as the process.
using SkinIconSheetLookup = const os::Image* (*)(uint32_t gameCode);
// Returns the lookup it replaces.
SkinIconSheetLookup SetSkinIconSheetLookup(SkinIconSheetLookup lookup);

// One cell of a game's icon sheet, scaled into the control, in colour or grey.
class CSkinSpriteIconCtrl : public CSkinCtrl {
public:
    static constexpr int32_t kCellSize = 21;
    static constexpr uint32_t kCellsPerRow = 10;

    CSkinSpriteIconCtrl();
    ~CSkinSpriteIconCtrl() override;

    // Accepts only sprite icon elements (type 36).
    int LoadProperties(CSkinElement* element) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;

    // Does not repaint.
    void SetCell(uint32_t gameCode, uint32_t cell);
    void SetGrey(SkinTint tint);

    uint32_t GetGameCode() const { return m_gameCode; }
    uint32_t GetCell() const { return m_cell; }

private:
    uint32_t m_gameCode { 0 };
    uint32_t m_cell { 0 };
    os::ImageAttributes m_attributes;
};
