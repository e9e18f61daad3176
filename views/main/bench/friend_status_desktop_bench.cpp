// A friend's status change in the main window of 1,000 friends in 20 groups with its list
// open, on the desktop (the X server of $DISPLAY, a virtual one under scripts/bench), from
// the change to the pixels on the server (from the friend model's word of it, as the main
// view gives it the core's event). The window stays on the list it opened with (the
// portal's, whose friends the world's are), its start-up done (the refresh five seconds
// after the login among it), and whatever else falls due
// (the notice line's polling) runs before a change, not in it. Measured for each change, every one of which must reach
// the screen (changes): the processor time of all the process's threads (cpu_us; target under 500), what the server was
// sent as pictures (put_pixels; target at most a tenth of window_pixels; put_bytes, put_pictures), read on the server
// (testing/server_images.h).
#include "core/test_controls.h"
#include "os/display/desktop_display.h"
#include "os/display/gtk_thread.h"
#include "os/ui/message_queue.h"
#include "protocol/game_catalogue.h"
#include "shell/local_settings.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/server_images.h"
#include "testing/test_support.h"
#include "views/main/bench/large_login.h"
#include "views/main/friend_list_pane.h"
#include "views/main/friend_tree_items.h"
#include "views/main/main_pane.h"
#include "views/main/main_window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

constexpr size_t kFriends = 1'000;
constexpr size_t kGroups = 20;
constexpr int kWidth = 280;
// The main window with the list open, as the program shows it.
constexpr int kHeight = 250 - CRZMainPane::kListOverlap + 380;
constexpr int kLeft = 100;
// Apart by more than a frame of the desktop's drawing (which would draw two at once).
constexpr int kBetweenChangesMs = 40;

os::DesktopDisplay* Desktop()
{
    static std::unique_ptr<os::DesktopDisplay> desktop = [] {
        // GTK's thread reads the environment from here on: the scenes' homes are the
        // process's own, not set in the environment.
        zqtest::UseTempHomeForDesktop();
        zqtest::FixEnvironment();
        os::gtk::DisableGl(); // as the program does
        return os::DesktopDisplay::Open();
    }();
    return desktop.get();
}

int64_t ProcessCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return int64_t { now.tv_sec } * 1'000'000'000 + now.tv_nsec;
}

// What the thread's loop would do now: every message queued handled.
void HandleQueued()
{
    os::Message message;
    while (os::Peek(message, os::PeekMode::Remove))
        os::Dispatch(message);
}

// The main pane's layered window on the desktop, its list open and shown.
class DesktopFriendList {
public:
    DesktopFriendList()
    {
        if (!LogInToLargeWorld(kFriends, kGroups))
            return;
        RegisterMainWindow();
        // The user last looked at the portal: the game selector does not turn the window
        // (and its list) to another game.
        SetLocalInt(kLocalIntLastGame, kRZHomePortalGameCode);
        CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string());
        CRZFriendSortOption::GetInstance().Set(CRZFriendSortOption::kByGroup);
        m_window = std::make_unique<skintest::ViewWindow>(m_view, os::Rect { kLeft, 0, kLeft + kWidth, kHeight }, true);
        m_pane = CSkinCtrl::CreateFromTemplate(m_view.Host(), std::make_unique<CRZMainPane>(&m_friends), u"main_pane");
        if (!m_pane || !m_pane->GetFriendList())
            return;
        m_pane->Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Skip);
        m_pane->ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
        m_list = m_pane->GetFriendList();
        m_view.Host().Redraw();
        // The pane's start-up: its first build of the list half a second after it is made,
        // and the list read again five seconds after the login.
        const uint32_t builds = m_list->GetBuildCount();
        m_friends.AddObserver(&m_reads);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (
            (m_list->GetBuildCount() == builds || m_reads.count == 0) && std::chrono::steady_clock::now() < deadline) {
            HandleQueued();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        HandleQueued();
        Desktop()->Flush();
    }
    ~DesktopFriendList()
    {
        if (m_pane)
            m_pane->Destroy();
        m_window.reset();
        HandleQueued();
        CSkinResourceManager::GetInstance()->Clear();
        EndTheLargeWorld();
    }

    CRZFriendListPane* List() const { return m_list; }
    CRZFriendModel& Friends() { return m_friends; }

private:
    struct Reads : CRZFriendModelObserver {
        void OnFriendListRead(size_t) override { ++count; }
        int count { 0 };
    };

    zqtest::TempHome m_home;
    CRZFriendModel m_friends;
    Reads m_reads;
    CSkinAlphaView m_view;
    std::unique_ptr<skintest::ViewWindow> m_window;
    CRZMainPane* m_pane { nullptr };
    CRZFriendListPane* m_list { nullptr };
};

// A friend online goes away and comes back, by turns.
void BM_FriendStatusChangeOnTheDesktop(benchmark::State& state)
{
    if (!Desktop()) {
        state.SkipWithError("no X display");
        return;
    }
    DesktopFriendList scene;
    if (!scene.List()) {
        state.SkipWithError("no friend list");
        return;
    }
    zqtest::ServerImages images;
    if (!images.Works()) {
        state.SkipWithError("the X server offers no RECORD extension");
        return;
    }
    // He is at the top of the first group, which is open: each change shows.
    CRZFriendInfoRecord record = *scene.Friends().GetCategories().front().friends.front();
    const std::u16string loginId = record.m_loginId.String();
    bool away = false;
    // What fell due meanwhile (timers, the server's events), then the next change told to
    // the core (so that the list it gives the pane's refresh agrees): none of it is the
    // change's.
    const auto prepare = [&] {
        HandleQueued();
        away = !away;
        record.m_status = away ? 12 : 10;
        zqcore::SetFriendStatus(loginId, record.m_status);
        zqcore::WaitIdle();
        Desktop()->Flush();
        images.Take();
    };
    prepare();
    int64_t cpuNs = 0, pixels = 0, bytes = 0, pictures = 0, changes = 0;
    for (auto _ : state) {
        const int64_t start = ProcessCpuNs();
        scene.Friends().ApplyFriendChange(record);
        HandleQueued();
        Desktop()->Flush(); // the server has it
        const int64_t used = ProcessCpuNs() - start;
        state.PauseTiming();
        const zqtest::ServerImages::Sent sent = images.Take();
        if (std::getenv("ZQ_BENCH_TRACE"))
            std::fprintf(stderr, "builds %u status %u held %u\n", scene.List()->GetBuildCount(), record.m_status,
                scene.Friends().GetCategories().front().friends.front()->m_status);
        if (sent.pictures == 0) {
            state.SkipWithError("a friend's status change did not reach the screen");
            break;
        }
        ++changes;
        cpuNs += used;
        pixels += sent.pixels;
        bytes += sent.bytes;
        pictures += sent.pictures;
        if (std::getenv("ZQ_BENCH_TRACE"))
            std::fprintf(stderr, "change: %lld pictures, %lld pixels, %lld us\n", static_cast<long long>(sent.pictures),
                static_cast<long long>(sent.pixels), static_cast<long long>(used / 1000));
        // Changes come one at a time, not within one frame of the desktop's drawing.
        std::this_thread::sleep_for(std::chrono::milliseconds(kBetweenChangesMs));
        prepare();
        state.ResumeTiming();
    }
    const double n = double(std::max<int64_t>(changes, 1));
    state.counters["cpu_us"] = double(cpuNs) / n / 1e3;
    state.counters["put_pixels"] = double(pixels) / n;
    state.counters["put_bytes"] = double(bytes) / n;
    state.counters["put_pictures"] = double(pictures) / n;
    state.counters["window_pixels"] = kWidth * kHeight;
    state.counters["changes"] = double(changes);
}
BENCHMARK(BM_FriendStatusChangeOnTheDesktop)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
