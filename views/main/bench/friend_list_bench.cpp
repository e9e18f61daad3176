// The friend list of 1,000 friends in 20 groups (a quarter of them online), as the main
// pane holds it after a login to the stand-in core, on the headless display with the
// shipped skin. Measured: building the tree (target under 50 ms, also with 10,000 and
// 100,000 friends), one friend's status change, repainted (under 0.3 ms, also with 100,000
// friends), reading the same list again (also with 100,000 friends), the memory a large
// read gives back, and one wheel step through the open list, repainted (under 2 ms).
#include "os/ui/message_queue.h"
#include "os/ui/messages.h"
#include "protocol/game_catalogue.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/controls/stack_ctrl.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/test_support.h"
#include "views/main/bench/large_login.h"
#include "views/main/friend_list_pane.h"
#include "views/main/friend_tree_items.h"
#include "views/main/group_state_store.h"
#include "views/main/main_pane.h"
#include "views/main/main_window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr size_t kFriends = 1'000;
constexpr size_t kGroups = 20;
constexpr int kWidth = 280;
// The main window with the list open at the template's height: the pane's 250 pixels less
// the cards' overlap, and the list's 380.
constexpr int kHeight = 250 - CRZMainPane::kListOverlap + 380;
constexpr int kLeft = 100; // the window's place on the screen

class FriendListScene {
public:
    explicit FriendListScene(size_t friends = kFriends)
    {
        if (!LogInToLargeWorld(friends, kGroups))
            return;
        RegisterMainWindow();
        CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string());
        CRZFriendSortOption::GetInstance().Set(CRZFriendSortOption::kByGroup);
        m_pane = CSkinCtrl::CreateFromTemplate(m_view.Host(), std::make_unique<CRZMainPane>(&m_friends), u"main_pane");
        if (!m_pane || !m_pane->GetFriendList())
            return;
        m_pane->Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Skip);
        m_pane->ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
        m_list = m_pane->GetFriendList();
        m_display.Settle();
    }
    ~FriendListScene()
    {
        if (m_pane)
            m_pane->Destroy();
        CSkinResourceManager::GetInstance()->Clear();
        EndTheLargeWorld();
    }

    CRZFriendListPane* List() const { return m_list; }
    CRZMainPane* Pane() const { return m_pane; }
    CRZFriendModel& Friends() { return m_friends; }
    os::HeadlessDisplay& Display() { return m_display; }
    // One notch down over the list, as the view hands it to the host (a screen point).
    void Wheel()
    {
        const CSkinRect panel = m_list->FindChild(u"content_friend_pane")->GetRect();
        m_view.Host().OnMouseMessage(
            os::kMsgMouseWheel, os::WParam(-120) << 16, os::PackPoint(kLeft + panel.x + 60, panel.y + 60));
    }
    CSkinScrollCtrl* Scroll() const { return m_list->FindChild<CSkinScrollCtrl>(u"content_friend_pane"); }

private:
    zqtest::TempHome m_home;
    CRZFriendModel m_friends;
    os::VirtualClock m_clock;
    os::HeadlessDisplay m_display { &m_clock };
    CSkinAlphaView m_view;
    // Layered, as the program's main window is: each repaint is presented.
    skintest::ViewWindow m_window { m_view, { kLeft, 0, kLeft + kWidth, kHeight }, true };
    CRZMainPane* m_pane { nullptr };
    CRZFriendListPane* m_list { nullptr };
};

void BM_BuildFriendTree(benchmark::State& state)
{
    const auto friends = static_cast<size_t>(state.range(0));
    FriendListScene scene(friends);
    if (!scene.List()) {
        state.SkipWithError("no friend list");
        return;
    }
    uint32_t online = 0;
    for (auto _ : state)
        online = scene.List()->BuildFriendTree(kRZHomePortalGameCode, 1);
    state.counters["online"] = online;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * friends));
}
BENCHMARK(BM_BuildFriendTree)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A friend online goes away and comes back, by turns: the change the tree shows in place
// (under 0.3 ms also with 100,000 friends).
void BM_OneFriendStatusChange(benchmark::State& state)
{
    FriendListScene scene(static_cast<size_t>(state.range(0)));
    if (!scene.List()) {
        state.SkipWithError("no friend list");
        return;
    }
    CRZFriendInfoRecord record = *scene.Friends().GetCategories().front().friends.front();
    const uint32_t builds = scene.List()->GetBuildCount();
    bool away = false;
    for (auto _ : state) {
        away = !away;
        record.m_status = away ? 12 : 10;
        scene.Friends().ApplyFriendChange(record);
    }
    if (scene.List()->GetBuildCount() != builds)
        state.SkipWithError("the tree was rebuilt");
}
BENCHMARK(BM_OneFriendStatusChange)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The whole list read again from the core and found the same, as the pane reads it a few
// seconds after the login (and at each refresh the core asks for).
void BM_ReadTheSameList(benchmark::State& state)
{
    const auto friends = static_cast<size_t>(state.range(0));
    FriendListScene scene(friends);
    if (!scene.List()) {
        state.SkipWithError("no friend list");
        return;
    }
    const uint32_t builds = scene.List()->GetBuildCount();
    for (auto _ : state) {
        scene.Friends().MarkStale();
        if (scene.Friends().LoadIfStale())
            state.SkipWithError("the list read was another");
    }
    if (scene.List()->GetBuildCount() != builds)
        state.SkipWithError("the tree was rebuilt");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * friends));
}
BENCHMARK(BM_ReadTheSameList)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The resident memory of the process, in megabytes.
double ResidentMb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// A read of a large list that finds what is held frees the copies it made, tens of
// megabytes, and the pane gives them back to the system a moment later. Counters: the
// resident megabytes right after the read, and once the pane's release has run; an error
// when the release gave nothing back.
void BM_LargeReadGivesItsMemoryBack(benchmark::State& state)
{
    FriendListScene scene(100'000);
    if (!scene.List()) {
        state.SkipWithError("no friend list");
        return;
    }
    double afterRead = 0;
    double afterRelease = 0;
    for (auto _ : state) {
        scene.Friends().MarkStale();
        if (scene.Friends().LoadIfStale())
            state.SkipWithError("the list read was another");
        state.PauseTiming();
        afterRead = ResidentMb();
        state.ResumeTiming();
        if (!scene.Pane()->IsMemoryReleaseDue())
            state.SkipWithError("no release after a large read");
        // The window's thread is this one: its timer runs here.
        scene.Display().AdvanceTime(CRZMainPane::kReleaseMemoryDelayMs);
        for (os::Message message; os::Peek(message, os::PeekMode::Remove);)
            os::Dispatch(message);
        state.PauseTiming();
        afterRelease = ResidentMb();
        state.ResumeTiming();
    }
    state.counters["resident_after_read_mb"] = afterRead;
    state.counters["resident_after_release_mb"] = afterRelease;
    if (scene.Pane()->IsMemoryReleaseDue())
        state.SkipWithError("the release did not run");
    else if (afterRelease >= afterRead)
        state.SkipWithError("the release gave nothing back");
}
BENCHMARK(BM_LargeReadGivesItsMemoryBack)->Unit(benchmark::kMillisecond);

// One wheel notch per iteration through the whole open list, top to bottom and again.
void BM_WheelStep(benchmark::State& state)
{
    FriendListScene scene;
    if (!scene.List()) {
        state.SkipWithError("no friend list");
        return;
    }
    CSkinScrollCtrl& scroll = *scene.Scroll();
    int steps = 0;
    for (; scroll.GetScrollPos() < scroll.GetMaxPos() && steps < 100'000; ++steps)
        scene.Wheel();
    if (steps == 0 || steps == 100'000) {
        state.SkipWithError("the wheel does not scroll the list");
        return;
    }
    scroll.ScrollToTop(SkinRepaint::Now);
    for (auto _ : state) {
        if (scroll.GetScrollPos() == scroll.GetMaxPos()) {
            state.PauseTiming();
            scroll.ScrollToTop(SkinRepaint::Now);
            state.ResumeTiming();
        }
        scene.Wheel();
    }
    state.counters["steps"] = steps;
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMicrosecond);

} // namespace
