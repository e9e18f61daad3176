#include "os/shell/end_request.h"

#include "os/base/process.h"
#include "os/display/headless_display.h"
#include "os/sync/wait.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <vector>

namespace {

using uitest::Recorder;
using uitest::UiThread;

// The end of the desktop's session and an interrupt reach the program as requests to end,
// not as a kill: on a session's end every window hears of it on its own thread first; then
// the program's handler runs. Once the watching stops, the signals end a process again.
TEST(EndRequests, EachSignalAsksTheProgramToEndInsteadOfKillingIt)
{
    os::HeadlessDisplay display;
    uint32_t windowThread = 0;
    std::vector<uint32_t> heardOn;
    Recorder recorder([&](const os::Message& m) {
        if (m.message == os::kMsgEndSession)
            heardOn.push_back(os::CurrentThreadId());
        return os::LResult { 0 };
    });
    os::WindowId window = 0;
    UiThread ui([&] {
        windowThread = os::CurrentThreadId();
        window = os::CreateWindow(recorder, { .rect = { 0, 0, 50, 50 } });
    });
    ASSERT_NE(window, 0u);

    std::mutex lock;
    std::vector<std::pair<int, size_t>> served; // the signal, and what the window had heard by then
    os::Event handled;
    os::WatchEndRequests([&](int signal) {
        {
            std::lock_guard hold(lock);
            served.emplace_back(signal, recorder.Seen(os::kMsgEndSession).size());
        }
        handled.Set();
    });
    const struct {
        int signal;
        size_t sessionEnds; // heard by the window so far
    } cases[] = { { SIGTERM, 1 }, { SIGHUP, 2 }, { SIGINT, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        std::raise(c.signal);
        ASSERT_TRUE(handled.Wait(60'000)) << "the handler ran";
        std::lock_guard hold(lock);
        EXPECT_EQ(served.back(), std::make_pair(c.signal, c.sessionEnds));
    }
    for (const os::Message& m : uitest::Only(recorder.Seen(), { os::kMsgEndSession }))
        EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(heardOn, (std::vector<uint32_t> { windowThread, windowThread }));

    os::StopWatchingEndRequests();
    for (int signal : { SIGTERM, SIGHUP, SIGINT }) {
        struct sigaction now { };
        ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
    // Watching again works as the first time.
    os::WatchEndRequests([&](int) { handled.Set(); });
    std::raise(SIGINT);
    EXPECT_TRUE(handled.Wait(60'000));
    os::StopWatchingEndRequests();
}

} // namespace
