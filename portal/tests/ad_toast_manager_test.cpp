#include "portal/ad_toast_manager.h"

#include "os/base/clock.h"
#include "os/base/paths.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/image.h"
#include "os/text/encoding.h"
#include "portal/tests/main_frame_stand_in.h"
#include "portal/toast_show_manager.h"
#include "shell/app_utilities.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using portaltest::MainFrameStandIn;

constexpr char kListPath[] = "/quil/app/QuilToastPromotionPanelForApp.aspx";

std::string Png()
{
    static const std::string bytes = [] {
        const zqtest::TempFolder folder;
        os::Bitmap bitmap(4, 3);
        const fs::path file = folder.Path() / "p.png";
        bitmap.SavePng(file);
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// An attribute value as the list carries it: percent signs escaped.
std::string Escaped(const std::string& value)
{
    std::string out;
    for (char c : value)
        out += c == '%' ? std::string("%25") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

struct Promotion {
    int id { 1 };
    std::string image;
    int delayMs { 0 };
    std::string dates { "dtExposeStartDate=\"2025-12-01 00:00:00\" dtExposeEndDate=\"2026-12-31 23:59:59\"" };
};

std::string ListOf(const std::vector<Promotion>& promotions)
{
    std::string text = "<zelvoquil Category=\"Promotion_Toast\">";
    for (const Promotion& p : promotions)
        text += "<toast id=\"" + std::to_string(p.id) + "\" type=\"event\" strLinkUrl=\"http://web.example/e"
            + std::to_string(p.id) + "\" strCloseVivirozParameter=\"close" + std::to_string(p.id) + "\" strImageUrl=\""
            + Escaped(p.image) + "\" delay_time=\"" + std::to_string(p.delayMs) + "\" " + p.dates
            + " gamecode=\"65538\"/>";
    return text + "</zelvoquil>";
}

// The manager with its list on the loopback server, a fixed user, and its outward calls
// recorded.
class LoopbackAdToasts final : public CRZAdToastManager {
public:
    LoopbackAdToasts(CRZToastShowManager& toasts, std::string listUrl)
        : CRZAdToastManager(toasts)
        , m_listUrl(os::Utf8ToUtf16(listUrl))
    {
    }
    ~LoopbackAdToasts() override { Close(); }

    std::atomic<bool> fullScreen { false };

    std::vector<std::u16string> Dates() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_dates;
    }
    int ShowsReached() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_showsReached;
    }
    // Waits (real time, bounded) until the worker has begun this many delay waits and waits
    // on the last of them: from then on, moving the clock counts against that wait.
    bool WaitDelaysBegun(int count, std::chrono::milliseconds timeout = zqtest::kHangCeiling)
    {
        {
            std::unique_lock<std::mutex> hold(m_lock);
            if (!m_changed.wait_for(hold, timeout, [&] { return m_delaysBegun >= count; }))
                return false;
            if (m_delaysBegun > count)
                return true;
        }
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!StopEvent().HasWaiters() && !IsStopRequested()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

protected:
    std::u16string GetListUrl() const override { return m_listUrl; }
    RZPromotionAudience GetAudience() const override
    {
        return { 30, 1, [](uint32_t game) { return game == 65538; } };
    }
    bool IsFullScreenAppActive() const override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_showsReached;
        return fullScreen;
    }
    void StoreNextLoadDate(const std::u16string& date) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_dates.push_back(date);
    }
    bool WaitDelay(uint32_t delayMs) override
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            ++m_delaysBegun;
        }
        m_changed.notify_all();
        return CRZAdToastManager::WaitDelay(delayMs);
    }

private:
    std::u16string m_listUrl;
    mutable std::mutex m_lock;
    mutable int m_showsReached { 0 };
    int m_delaysBegun { 0 };
    std::condition_variable m_changed;
    std::vector<std::u16string> m_dates;
};

// Everything one case needs: a home, the clock, the server, a main frame, the toast queue
// (not started unless the case starts it) and the manager. Each case keeps it on the heap:
// the thread checker forgets a lock only once its memory is freed, and on the stack one
// case's locks land where another case's other locks were (the manager's where a
// transfer's was), which it would take for one lock taken in two orders.
struct Rig {
    Rig()
        : ads(toasts, server.Url(kListPath))
    {
        toasts.SetTarget(&frame);
    }
    ~Rig()
    {
        ads.Close();
        toasts.Stop();
    }

    void Serve(const std::vector<Promotion>& promotions)
    {
        server.Route(kListPath, zqtest::HttpReply { .body = ListOf(promotions) });
    }
    // Moves the clock on until the condition holds: the downloads before it take real time,
    // however much virtual time passes meanwhile, so only a hang ends the wait.
    template <class Condition> bool AdvanceUntil(Condition done)
    {
        const auto end = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            clock.Advance(100);
            frame.WaitShown(frame.Shown().size() + 1, std::chrono::milliseconds(5));
        }
        return true;
    }

    zqtest::TempHome home;
    os::VirtualClock clock;
    zqtest::HttpServer server;
    MainFrameStandIn frame;
    CRZToastShowManager toasts;
    LoopbackAdToasts ads;
};

TEST(AdToasts, AToastIsQueuedAfterTheDelayTwiceAndTomorrowIsStored)
{
    const auto owned = std::make_unique<Rig>();
    Rig& rig = *owned;
    rig.Serve({ { 1, rig.server.Url("/img/a.png"), 3000 } });
    rig.server.Route("/img/a.png", zqtest::HttpReply { .body = Png() });
    std::shared_ptr<const os::Image> shown;
    rig.frame.onAd = [&](RZAdToastRequest& request) {
        shown = request.image;
        EXPECT_EQ(request.kind, 2);
        EXPECT_EQ(request.closeLogParameter, u"close1");
    };
    ASSERT_TRUE(rig.toasts.Start());

    rig.ads.Load();
    // 3 seconds on the cancel event, then the check for a full-screen program, then 3 more
    // seconds before the toast is queued.
    ASSERT_TRUE(rig.ads.WaitDelaysBegun(1));
    EXPECT_NE(rig.ads.GetImage(), nullptr) << "the image is in before the first wait";
    rig.clock.Advance(2999);
    EXPECT_FALSE(rig.ads.WaitDelaysBegun(2, std::chrono::milliseconds(50)));
    EXPECT_EQ(rig.ads.ShowsReached(), 0);
    rig.clock.Advance(1);
    ASSERT_TRUE(rig.ads.WaitDelaysBegun(2));
    EXPECT_EQ(rig.ads.ShowsReached(), 1);
    rig.clock.Advance(2999);
    EXPECT_FALSE(rig.frame.WaitShown(1, std::chrono::milliseconds(50)));
    rig.clock.Advance(1);
    ASSERT_TRUE(rig.frame.WaitShown(1));
    EXPECT_EQ(rig.frame.Shown(), std::vector<std::string> { "a:http://web.example/e1" });
    rig.ads.WaitForWorker();

    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, rig.ads.GetImage());
    EXPECT_EQ(shown->Width(), 4);
    // The virtual clock starts at 2026-01-01 09:00 local time.
    EXPECT_EQ(rig.ads.Dates(), std::vector<std::u16string> { u"2026-01-02 00:00:00" });
    EXPECT_EQ(rig.ads.GetCurrentIndex(), 0);
    EXPECT_EQ(rig.ads.GetCurrentPromotion().link, u"http://web.example/e1");

    // A toast still showing keeps its image when the manager lets go of it.
    rig.ads.Close();
    EXPECT_FALSE(rig.ads.GetImage());
    EXPECT_EQ(shown->Width(), 4);
}

TEST(AdToasts, FailuresQueueNothingAndStoreNoDate)
{
    const struct Case {
        const char* what;
        std::string image; // relative to the server
        std::string dates;
        bool fullScreen;
    } cases[] = {
        { "no eligible promotion", "/img/a.png",
            "dtExposeStartDate=\"2025-01-01 00:00:00\" dtExposeEndDate=\"2025-02-01 00:00:00\"", false },
        { "a promotion without dates", "/img/a.png", "", false },
        { "an image URL without a file name", "/img/", Promotion {}.dates, false },
        { "no image", "/img/missing.png", Promotion {}.dates, false },
        { "not a picture", "/img/text.png", Promotion {}.dates, false },
        { "a full-screen program in front", "/img/a.png", Promotion {}.dates, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto owned = std::make_unique<Rig>();
        Rig& rig = *owned;
        rig.server.Route("/img/a.png", zqtest::HttpReply { .body = Png() });
        rig.server.Route("/img/text.png", zqtest::HttpReply { .body = "hello" });
        rig.Serve({ { 1, rig.server.Url(c.image), 0, c.dates } });
        rig.ads.fullScreen = c.fullScreen;
        rig.ads.Load();
        rig.ads.WaitForWorker();
        EXPECT_EQ(rig.toasts.GetQueuedCount(), 0u);
        EXPECT_TRUE(rig.ads.Dates().empty());
        EXPECT_EQ(rig.ads.GetRecords().size(), 1u);
    }
}

TEST(AdToasts, AFailedLoadKeepsTheRecordsAndARefusedListDropsThem)
{
    const auto owned = std::make_unique<Rig>();
    Rig& rig = *owned;
    rig.Serve({ { 1, rig.server.Url("/img/a.png") }, { 2, rig.server.Url("/img/a.png") } });
    rig.ads.Load();
    rig.ads.WaitForWorker();
    ASSERT_EQ(rig.ads.GetRecords().size(), 2u);

    rig.server.Route(kListPath, zqtest::HttpReply { .status = 500, .body = ListOf({ { 3 } }) });
    rig.ads.Load();
    rig.ads.WaitForWorker();
    EXPECT_EQ(rig.ads.GetRecords().size(), 2u);

    rig.server.Route(kListPath, zqtest::HttpReply { .body = "<zelvoquil Category=\"Promotion_Hotclip\"/>" });
    rig.ads.Load();
    rig.ads.WaitForWorker();
    EXPECT_TRUE(rig.ads.GetRecords().empty());
}

// Whatever the image URL says, the only file written is the manager's own, in the per-user
// product folder; a link planted where a name from the URL would land is left alone.
TEST(AdToasts, HostileImageUrlsNeverWriteOutsideTheProductFolder)
{
    const auto owned = std::make_unique<Rig>();
    Rig& rig = *owned;
    rig.server.RouteOthers([](const zqtest::HttpRecord&) { return zqtest::HttpReply { .body = Png() }; });
    const fs::path temp = os::EnsureUserFolder(os::UserFolder::Temp);
    const fs::path outside = rig.home.Path() / "outside.png";
    {
        std::ofstream(outside) << "keep";
    }
    fs::create_symlink(outside, temp / "evil.png");
    const fs::path product = fs::path(os::Utf16ToUtf8(GetUserDataPath()));

    const auto snapshot = [&] {
        std::map<fs::path, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(rig.home.Path())) {
            if (entry.is_symlink()) {
                files[entry.path()] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                files[entry.path()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return files;
    };
    const std::string server = rig.server.Url("");
    const std::string urls[] = {
        server + "/img/evil.png",
        server + "/a/../../../../../../../evil.png",
        server + "/img/..%2F..%2F..%2Fevil.png",
        server + "/img/%2e%2e%2f%2e%2e%2fevil.png",
        server + "/img/..\\..\\evil.png",
        server + "/img/" + std::string(300, 'a') + ".png",
        server + "/img/x.png?name=/../../evil.png",
        server + "/" + temp.string() + "/evil.png",
    };
    size_t prepared = 0;
    for (const std::string& url : urls) {
        SCOPED_TRACE(url.substr(0, 100));
        const auto before = snapshot();
        rig.Serve({ { 1, url } });
        rig.ads.Load();
        rig.ads.WaitForWorker();
        prepared += rig.ads.GetImage() != nullptr;
        const auto after = snapshot();
        for (const auto& [path, content] : after) {
            const auto old = before.find(path);
            if (old == before.end() || old->second != content) {
                EXPECT_EQ(path.parent_path(), product) << path << " was written";
            }
        }
        for (const auto& [path, content] : before)
            EXPECT_TRUE(after.count(path)) << path << " went";
    }
    EXPECT_EQ(prepared, std::size(urls)) << "every image was downloaded and read";
    EXPECT_TRUE(fs::is_symlink(temp / "evil.png"));
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_TRUE(fs::exists(product / "adtoast_image.dat"));
}

TEST(AdToasts, ACancelAtAnyStageQueuesNothing)
{
    const struct Stage {
        const char* what;
        bool stallList;
        bool stallImage;
        std::function<void(Rig&)> reach;
    } stages[] = {
        { "downloading the list", true, false, [](Rig& r) { ASSERT_TRUE(r.server.WaitForRequests(1)); } },
        { "downloading the image", false, true, [](Rig& r) { ASSERT_TRUE(r.server.WaitForRequests(2)); } },
        { "in the first wait", false, false,
            [](Rig& r) {
                ASSERT_TRUE(r.ads.WaitDelaysBegun(1));
                r.clock.Advance(2000);
            } },
        { "in the second wait", false, false,
            [](Rig& r) {
                ASSERT_TRUE(r.ads.WaitDelaysBegun(1));
                r.clock.Advance(3000);
                ASSERT_TRUE(r.ads.WaitDelaysBegun(2));
                r.clock.Advance(2000);
            } },
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.what);
        const auto owned = std::make_unique<Rig>();
        Rig& rig = *owned;
        ASSERT_TRUE(rig.toasts.Start());
        rig.Serve({ { 1, rig.server.Url("/img/a.png"), 3000 } });
        rig.server.Route("/img/a.png", zqtest::HttpReply { .body = Png() });
        if (stage.stallList)
            rig.server.Route(kListPath, zqtest::HttpReply { .neverAnswer = true });
        if (stage.stallImage)
            rig.server.Route("/img/a.png", zqtest::HttpReply { .neverAnswer = true });
        rig.ads.Load();
        stage.reach(rig);

        // Not after a stalled transfer's own time-out.
        const auto start = std::chrono::steady_clock::now();
        rig.ads.Cancel();
        rig.ads.WaitForWorker();
        EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(CRZAdToastManager::kImageLimits.totalTimeoutMs));
        rig.clock.Advance(10'000);
        rig.frame.Flush();
        EXPECT_TRUE(rig.frame.Shown().empty());
        EXPECT_EQ(rig.toasts.GetQueuedCount(), 0u);
        EXPECT_TRUE(rig.ads.Dates().empty());
    }
}

// Loads, cancels and virtual time from three threads while toasts keep the images they
// show: nothing races, and every image shown stays whole.
TEST(AdToasts, ReloadsWhileAWorkerRuns)
{
    const auto owned = std::make_unique<Rig>();
    Rig& rig = *owned;
    rig.Serve({ { 1, rig.server.Url("/img/a.png"), 200 }, { 2, rig.server.Url("/img/a.png"), 0 } });
    rig.server.Route("/img/a.png", zqtest::HttpReply { .body = Png() });
    std::mutex lock;
    std::vector<std::shared_ptr<const os::Image>> kept;
    rig.frame.onAd = [&](RZAdToastRequest& request) {
        std::lock_guard<std::mutex> hold(lock);
        kept.push_back(request.image);
        rig.frame.CloseAdToast();
    };
    ASSERT_TRUE(rig.toasts.Start());

    std::atomic<bool> loading { true };
    std::thread canceller([&] {
        while (loading)
            rig.ads.Cancel(), std::this_thread::yield();
    });
    std::thread ticker([&] {
        while (loading)
            rig.clock.Advance(50), std::this_thread::yield();
    });
    for (int i = 0; i < 40; ++i) {
        rig.ads.Load();
        if (i % 4 == 0)
            rig.ads.WaitForWorker();
    }
    loading = false;
    canceller.join();
    ticker.join();
    rig.ads.Load();
    EXPECT_TRUE(rig.AdvanceUntil([&] { return rig.ads.Dates().size() > 0 && !rig.frame.Shown().empty(); }));
    rig.ads.Close();
    rig.toasts.Stop();
    rig.frame.Flush();

    std::lock_guard<std::mutex> hold(lock);
    EXPECT_FALSE(kept.empty());
    for (const auto& image : kept) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), 4);
        EXPECT_EQ(image->Current().Height(), 3);
    }
}

TEST(AdToasts, LoadReturnsAtOnceWhileTheServerStalls)
{
    const auto owned = std::make_unique<Rig>();
    Rig& rig = *owned;
    rig.server.Route(kListPath, zqtest::HttpReply { .neverAnswer = true });
    // A Load that waited for the list would take the transfer's 30-second time-out: a bound
    // below that and nothing tighter, since a loaded machine may be slow at anything.
    const std::chrono::milliseconds timeOut { CRZAdToastManager::kListLimits.totalTimeoutMs };
    std::chrono::steady_clock::duration slowest {};
    for (int i = 0; i < 10; ++i) {
        // The second and later ones also end the stalled worker of the one before.
        const auto start = std::chrono::steady_clock::now();
        rig.ads.Load();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(rig.server.WaitForRequests(static_cast<size_t>(i + 1)));
    }
    EXPECT_LT(slowest, timeOut);
    const auto start = std::chrono::steady_clock::now();
    rig.ads.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, timeOut);
}

} // namespace
