#include "views/main/game_marks.h"

#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "portal/game_descriptor.h"
#include "skin/controls/image_ctrl.h"

#include <algorithm>

const os::Image* SharedSkinImage(std::u16string_view name)
{
    CSkinImageCtrl* image = FindSharedImage(name);
    return image ? image->GetImage() : nullptr;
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
