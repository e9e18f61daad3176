#include "skin/controls/sprite_icon.h"

#include "os/gfx/image.h"
#include "skin/elements/element.h"

#include <atomic>

namespace {

// Registered once at start-up, read by every UI thread while it paints.
std::atomic<SkinIconSheetLookup> g_iconSheets { nullptr };

} // namespace

SkinIconSheetLookup SetSkinIconSheetLookup(SkinIconSheetLookup lookup)
{
    return g_iconSheets.exchange(lookup);
}

CSkinSpriteIconCtrl::CSkinSpriteIconCtrl()
{
    m_typeId = kSkinTypeSpriteIcon;
}

CSkinSpriteIconCtrl::~CSkinSpriteIconCtrl() = default;

int CSkinSpriteIconCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeSpriteIcon)
        return 0;
    return CSkinCtrl::LoadProperties(element);
}

void CSkinSpriteIconCtrl::SetCell(uint32_t gameCode, uint32_t cell)
{
    m_gameCode = gameCode;
    m_cell = cell;
}

void CSkinSpriteIconCtrl::SetGrey(SkinTint tint)
{
    if (tint == SkinTint::Grey)
        m_attributes.SetColorMatrix(os::ColorMatrix::Grey());
    else
        m_attributes.ClearColorMatrix();
}

void CSkinSpriteIconCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const SkinIconSheetLookup lookup = g_iconSheets.load();
    const os::Image* sheet = lookup ? lookup(m_gameCode) : nullptr;
    if (!sheet)
        return;
    const CSkinRect r = GetRect();
    const os::RectF source(static_cast<float>(kCellSize * (m_cell % kCellsPerRow)),
        static_cast<float>(kCellSize * (m_cell / kCellsPerRow)), kCellSize, kCellSize);
    graphics.DrawImage(sheet->Current(), os::RectF(r.x, r.y, r.width, r.height), source, &m_attributes);
}
