#include "portal/portal_workers.h"

#include "portal/ad_toast_manager.h"
#include "portal/hot_clip_manager.h"
#include "portal/info_panel_manager.h"
#include "portal/toast_show_manager.h"
#include "portal/web_log.h"

void StartPortalServices()
{
    CRZInfoPanelManager& notices = CRZInfoPanelManager::GetInstance();
    notices.InitStatusText();
    notices.StartUpdates();
    CRZAdToastManager::GetInstance().Init();
    CRZHotClipManager::GetInstance().Init();
}

void StopPortalWorkers()
{
    CRZAdToastManager::ShutDownInstance();
    CRZHotClipManager::ShutDownInstance();
    CRZToastShowManager::ShutDownInstance();
    CRZInfoPanelManager::ShutDownInstance();
    CRZWebLog::ShutDownInstance();
}
