#include "views/main/game_marks.h"

#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "portal/game_descriptor.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/sprite_icon.h"
#include "skin/popup_menu.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kLineFont[] = u"돋움";
constexpr float kLineFontSize = 11.0f;
// Where the badge sits from the icon's corner, and its size.
constexpr int32_t kBadgeDx = 12;
constexpr int32_t kBadgeDy = 11;
constexpr float kBadgeSize = 10;

} // namespace

const os::Image* SharedSkinImage(std::u16string_view name)
{
    CSkinImageCtrl* image = FindSharedImage(name);
    return image ? image->GetImage() : nullptr;
}

const os::Font& LineFont(bool bold)
{
    static const os::Font regular(kLineFont, kLineFontSize);
    static const os::Font strong(kLineFont, kLineFontSize, os::FontStyleBold);
    return bold ? strong : regular;
}

void DrawStatusBadge(os::Graphics& graphics, const os::Image& badge, int32_t iconLeft, int32_t iconTop)
{
    graphics.DrawImage(badge.Current(),
        os::RectF(
            static_cast<float>(iconLeft + kBadgeDx), static_cast<float>(iconTop + kBadgeDy), kBadgeSize, kBadgeSize),
        os::RectF(0, 0, static_cast<float>(badge.Width()), static_cast<float>(badge.Height())));
}

int LevelDigitCount(int32_t level)
{
    return level < 10 ? 1 : level < 100 ? 2 : 3;
}

const os::Image* LevelDigitsOf(uint32_t gameCode)
{
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    if (!games.ShowsLevel(gameCode))
        return nullptr;
    const char16_t* name = games.GetResourceName(gameCode, kGameLevelDigits);
    return name ? SharedSkinImage(name) : nullptr;
}

void DrawLevelDigits(os::Graphics& graphics, const os::Image& digits, uint32_t gameCode, int32_t level,
    int32_t iconLeft, int32_t iconTop)
{
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    const int32_t width = games.GetLevelDigitWidth(gameCode);
    const int32_t height = games.GetLevelDigitHeight(gameCode);
    if (width <= 1 || height <= 0)
        return;
    const int count = LevelDigitCount(level);
    int32_t x = games.GetLevelDigitX(gameCode) + iconLeft + count * (width - 1) / 2 - width + 1;
    const int32_t y = games.GetLevelDigitY(gameCode) + iconTop;
    int32_t rest = std::max<int32_t>(level, 0);
    for (int i = 0; i < count; ++i) {
        const int32_t digit = rest % 10;
        rest /= 10;
        graphics.DrawImage(digits.Current(),
            os::RectF(
                static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)),
            os::RectF(static_cast<float>(digit * width), 0, static_cast<float>(width), static_cast<float>(height)));
        x -= width - 1;
    }
}

RZGameMark GameMarkOf(uint32_t gameCode, uint32_t classLevelWord, uint32_t portalCell)
{
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    RZGameMark mark;
    if (classLevelWord == UINT32_MAX && games.ShowsLevel(gameCode))
        classLevelWord = 0;
    mark.cell = CRZGameDescriptorRegistry::IsPortalCode(gameCode)
        ? portalCell
        : static_cast<uint32_t>(games.GetClassIndex(gameCode, classLevelWord));
    mark.level = games.GetLevel(gameCode, classLevelWord);
    mark.digits = LevelDigitsOf(gameCode);
    return mark;
}

CSkinSpriteIconCtrl* AddClassIcon(CSkinCtrl& line, int32_t iconX, int32_t iconWidth, int32_t iconHeight)
{
    auto icon = std::make_unique<CSkinSpriteIconCtrl>();
    icon->SetFlag(kSkinVisible | kSkinMouseTransparent, SkinFlagState::Set);
    CSkinSpriteIconCtrl* added = CSkinCtrl::CreateAt(line, std::move(icon), 0, 0, iconWidth, iconHeight);
    if (added) {
        added->LeftAnchor().SetRelative(iconX, &line.LeftAnchor());
        added->RightAnchor().SetRelative(iconX + iconWidth - 1, &line.LeftAnchor());
        added->TopAnchor().SetRelative(0, &line.TopAnchor());
        added->BottomAnchor().SetRelative(iconHeight - 1, &line.TopAnchor());
    }
    return added;
}

CSkinMenuItemCtrl* AddMenuItem(CSkinPopupMenu& menu, int32_t kind, uint32_t id, const char16_t* text,
    const char16_t* icon, bool disabled, const std::vector<uint8_t>& data)
{
    auto item = std::make_unique<CSkinMenuItemCtrl>();
    item->SetItem(kind, id, text, icon ? SharedSkinImage(icon) : nullptr);
    item->SetDisabled(disabled ? CSkinMenuItemCtrl::Availability::Disabled : CSkinMenuItemCtrl::Availability::Enabled);
    if (!data.empty())
        item->SetData(data.data(), static_cast<uint32_t>(data.size()));
    return menu.AddItem(std::move(item), SkinRelayout::Later);
}
