#include "portal/portal_workers.h"

#include "client/region_table.h"
#include "os/text/encoding.h"
#include "portal/ad_toast_manager.h"
#include "portal/hot_clip_manager.h"
#include "portal/info_panel_manager.h"
#include "portal/process_instance.h"
#include "portal/tests/main_frame_stand_in.h"
#include "portal/toast_show_manager.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

// The process-wide managers, with every download stalled on the loopback server: the
// shut-down ends them all, transfers in flight included. It runs in a process of its own,
// since the process-wide objects, once made, stay for the life of the process.
int ShutDownWithEverythingRunning()
{
    zqtest::TempHome home;
    zqtest::LoopbackPort port;
    const zqtest::ScopedEnv web("ZQ_WEB_URL", port.Url(""));
    zqtest::HttpServer server(port);
    server.RouteOthers([](const zqtest::HttpRecord&) { return zqtest::HttpReply { .neverAnswer = true }; });
    // The test program's set-up has read the platform host already.
    CRZRegionTable& regions = CRZRegionTable::GetInstance();
    regions.SetPlatformBaseUrl(regions.GetCurrentRegion(), os::Utf8ToUtf16(server.Url("")).c_str());

    portaltest::MainFrameStandIn frame;
    CRZToastShowManager& toasts = CRZToastShowManager::GetInstance();
    toasts.SetTarget(&frame);
    CRZInfoPanelManager& notices = CRZInfoPanelManager::GetInstance();
    CRZAdToastManager::GetInstance().Load();
    CRZHotClipManager::GetInstance().Load();
    if (!toasts.Start() || !server.WaitForRequests(3)) { // the notice list and both promotion lists
        StopPortalWorkers();
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    StopPortalWorkers();
    const auto took = std::chrono::steady_clock::now() - start;
    if (toasts.IsRunning() || notices.GetUpdateThread().IsRunning())
        return 3;
    // Sooner than any stalled transfer's own time-out.
    return took < std::chrono::seconds(30) ? 0 : 4;
}

TEST(PortalWorkers, TheShutDownStopsEveryWorker)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ShutDownWithEverythingRunning()), testing::ExitedWithCode(0), "");
    // Managers that were never made are not made by it.
    StopPortalWorkers();
    EXPECT_EQ(RZProcessInstance<CRZToastShowManager>::IfMade(), nullptr);
    EXPECT_EQ(RZProcessInstance<CRZAdToastManager>::IfMade(), nullptr);
    EXPECT_EQ(RZProcessInstance<CRZHotClipManager>::IfMade(), nullptr);
    EXPECT_EQ(RZProcessInstance<CRZInfoPanelManager>::IfMade(), nullptr);
}

} // namespace
