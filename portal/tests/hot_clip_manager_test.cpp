#include "portal/hot_clip_manager.h"

#include "os/base/clock.h"
#include "os/text/encoding.h"
#include "portal/tests/loopback_hot_clips.h"
#include "testing/http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kDates[] = "dtExposeStartDate=\"2025-12-01 00:00:00\" dtExposeEndDate=\"2026-12-31 23:59:59\"";

std::string Clip(int n, const std::string& extra = kDates)
{
    const std::string id = std::to_string(n);
    return "<hotclip strLinkUrl=\"http://web.example/clip" + id + "\" strImageUrl=\"http://img.example/" + id
        + ".jpg\" strCloseVivirozParameter=\"close" + id + "\" strPauseVivirozParameter=\"pause" + id + "\" " + extra
        + "/>";
}

std::string ListOf(const std::string& clips, const char* category = "Promotion_Hotclip")
{
    return std::string("<zelvoquil Category=\"") + category + "\">" + clips + "</zelvoquil>";
}

class HotClips : public testing::Test {
protected:
    void Serve(const std::string& list) { m_server.Route(kHotClipListPath, zqtest::HttpReply { .body = list }); }
    void LoadAndWait()
    {
        m_clips.Load();
        m_clips.WaitForLoad();
    }

    os::VirtualClock m_clock;
    zqtest::HttpServer m_server;
    LoopbackHotClips m_clips { m_server.Url(kHotClipListPath) };
};

TEST_F(HotClips, EachLoginPicksOneEligibleClipAtRandom)
{
    // Clip 4 is for men only, clip 5 never ends.
    Serve(ListOf(Clip(1) + Clip(2) + "<group>" + Clip(3) + "</group>"
        + Clip(4, std::string(kDates) + " gender=\"male\"") + Clip(5, "dtExposeStartDate=\"2025-12-01 00:00:00\"")));
    std::set<std::u16string> picked;
    for (int login = 0; login < 40; ++login) {
        m_clock.Advance(1237); // another tick count seeds another pick
        LoadAndWait();
        ASSERT_TRUE(m_clips.HasHotClip());
        const std::u16string link = m_clips.GetLinkUrl();
        picked.insert(link);
        const std::u16string n = link.substr(link.size() - 1);
        EXPECT_EQ(m_clips.GetImageUrl(), u"http://img.example/" + n + u".jpg");
        EXPECT_EQ(m_clips.GetCloseLogParameter(), u"close" + n);
        EXPECT_EQ(m_clips.GetPauseLogParameter(), u"pause" + n);
    }
    EXPECT_EQ(picked,
        (std::set<std::u16string> {
            u"http://web.example/clip1", u"http://web.example/clip2", u"http://web.example/clip3" }));
}

TEST_F(HotClips, AFailedLoadLeavesNoClip)
{
    const struct Case {
        const char* what;
        zqtest::HttpReply reply;
    } cases[] = {
        { "the server fails", { .status = 500, .body = ListOf(Clip(1)) } },
        { "the toasts' list", { .body = ListOf(Clip(1), "Promotion_Toast") } },
        { "no clip for this user", { .body = ListOf(Clip(1, std::string(kDates) + " age_range_from=\"40\"")) } },
        { "not a list", { .body = "<zelvoquil" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(ListOf(Clip(7)));
        LoadAndWait();
        ASSERT_TRUE(m_clips.HasHotClip());
        m_server.Route(kHotClipListPath, c.reply);
        LoadAndWait();
        EXPECT_FALSE(m_clips.HasHotClip());
        EXPECT_EQ(m_clips.GetLinkUrl(), u"");
        EXPECT_EQ(m_clips.GetImageUrl(), u"");
        EXPECT_EQ(m_clips.GetCloseLogParameter(), u"");
        EXPECT_EQ(m_clips.GetPauseLogParameter(), u"");
    }
    Serve(ListOf(Clip(7)));
    LoadAndWait();
    m_clips.Reset();
    EXPECT_FALSE(m_clips.HasHotClip());
    EXPECT_EQ(m_clips.GetLinkUrl(), u"");
}

TEST_F(HotClips, TheLoginNeverWaitsForTheList)
{
    m_server.Route(kHotClipListPath, zqtest::HttpReply { .neverAnswer = true });
    // Each Load after the first also ends the stalled download of the one before. A Load
    // that waited for the list would take the transfer's 30-second time-out: a bound below
    // that and nothing tighter, since a loaded machine may be slow at anything.
    const std::chrono::milliseconds timeOut { CRZHotClipManager::kListLimits.totalTimeoutMs };
    std::chrono::steady_clock::duration slowest {};
    for (size_t i = 1; i <= 10; ++i) {
        const auto start = std::chrono::steady_clock::now();
        m_clips.Load();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(m_server.WaitForRequests(i));
        EXPECT_FALSE(m_clips.HasHotClip());
    }
    EXPECT_LT(slowest, timeOut);
    const auto reset = std::chrono::steady_clock::now();
    m_clips.Reset(); // ends the stalled download
    EXPECT_LT(std::chrono::steady_clock::now() - reset, timeOut);
}

// The news popup reads while logins reload: every value read belongs to some clip whole.
TEST_F(HotClips, GettersDuringReloads)
{
    Serve(ListOf(Clip(1) + Clip(2) + Clip(3)));
    std::atomic<bool> loading { true };
    std::atomic<int> reads { 0 };
    std::thread reader([&] {
        while (loading) {
            const std::u16string link = m_clips.GetLinkUrl();
            const std::u16string pause = m_clips.GetPauseLogParameter();
            m_clips.HasHotClip();
            EXPECT_TRUE(link.empty() || link.rfind(u"http://web.example/clip", 0) == 0) << os::Utf16ToUtf8(link);
            EXPECT_TRUE(pause.empty() || pause.rfind(u"pause", 0) == 0) << os::Utf16ToUtf8(pause);
            ++reads;
        }
    });
    for (int i = 0; i < 30; ++i) {
        m_clips.Load();
        if (i % 3 == 0)
            m_clips.WaitForLoad();
    }
    m_clips.WaitForLoad();
    loading = false;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_TRUE(m_clips.HasHotClip());
}

} // namespace
