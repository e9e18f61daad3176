#include "portal/game_services.h"

#include "portal/game_descriptor.h"
#include "portal/game_select_ctrl.h"
#include "shell/app_utilities.h"
#include "skin/controls/sprite_icon.h"

void InstallPortalGameServices()
{
    SetSkinIconSheetLookup(
        [](uint32_t gameCode) { return CRZGameDescriptorRegistry::GetInstance().GetIconSheet(gameCode); });
    RegisterPortalControls();
}
