#include "views/main/main_window.h"

#include "portal/game_select_ctrl.h"
#include "shell/frame_views.h"
#include "skin/elements/element.h"
#include "views/main/config_view.h"
#include "views/main/extra_view.h"
#include "views/main/login_view.h"
#include "views/main/main_view.h"
#include "views/main/my_status_ctrl.h"

void RegisterMainWindow()
{
    CRZFrameViews::Register<IRZMainView>([] { return std::make_unique<CRZMainAlphaView>(); });
    CRZFrameViews::Register<IRZLoginView>([] { return std::make_unique<CRZLoginView>(); });
    CRZFrameViews::Register<IRZExtraView>([] { return std::make_unique<CRZExtraView>(); });
    CRZFrameViews::Register<IRZConfigView>([] { return std::make_unique<CRZConfigView>(); });
    // The game selector and the notice panel of the main pane.
    RegisterPortalControls();
    RegisterSkinControl(
        kSkinTypeMyStatus, []() -> std::unique_ptr<CSkinCtrl> { return std::make_unique<CRZMyStatusCtrl>(); });
}
