#include "portal/info_panel_manager.h"

#include "os/base/clock.h"
#include "os/text/encoding.h"
#include "platform/crc.h"
#include "protocol/game_catalogue.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

void PrintTo(const CRZInfoPanelEntry& entry, std::ostream* out)
{
    *out << "{" << entry.iconType << " " << os::Utf16ToUtf8(entry.text) << " | " << os::Utf16ToUtf8(entry.link) << " | "
         << os::Utf16ToUtf8(entry.extra1) << " | " << os::Utf16ToUtf8(entry.extra2) << "}";
}

namespace {

constexpr char kListPath[] = "/ZelvoQuil/HTML/quilnoticepanel.htm";
constexpr char kEnd[] = "!@#$FileEnd!@#$\n";
// What a stalled download of a notice file or list would take to give up by itself.
constexpr auto kDownloadTimeOut = std::chrono::seconds(30);

// One entry's five lines.
std::string Lines(const std::string& text, const std::string& link, const std::string& icon = "0",
    const std::string& first = "", const std::string& second = "")
{
    return text + "\n" + link + "\n" + icon + "\n" + first + "\n" + second + "\n";
}

CRZInfoPanelEntry Entry(
    std::u16string text, std::u16string link, int32_t icon = 0, std::u16string first = u"", std::u16string second = u"")
{
    return { icon, std::move(text), std::move(link), std::move(first), std::move(second) };
}

TEST(NoticeFiles, Parse)
{
    const struct Case {
        const char* what;
        std::string bytes;
        RZInfoPanelCategories expected;
    } cases[] = {
        { "an entry without a link is left out",
            "1\n65536\n2\n" + Lines("first", "http://web.example/1", "3", "a", "b") + Lines("second", "", "1"),
            { { 65536, { Entry(u"first", u"http://web.example/1", 3, u"a", u"b") } } } },
        { "a count of 0: the next line is a category again", "1\n65536\n0\n65537\n1\n" + Lines("t", "l") + kEnd,
            { { 65537, { Entry(u"t", u"l") } } } },
        { "a negative count announces nothing and swallows nothing", "1\n65536\n-2\n65537\n1\n" + Lines("t", "l"),
            { { 65537, { Entry(u"t", u"l") } } } },
        { "files joined by separators; a category of two files keeps both in order",
            "1\n65536\n1\n" + Lines("a", "l1") + kEnd + "1\n65538\n1\n" + Lines("b", "l2") + "65536\n1\n"
                + Lines("c", "l3") + kEnd,
            { { 65536, { Entry(u"a", u"l1"), Entry(u"c", u"l3") } }, { 65538, { Entry(u"b", u"l2") } } } },
        { "CR LF lines: the text line keeps its carriage return, the others lose trailing blanks",
            "1\r\n65536 \r\n1\r\ntext\r\nhttp://web.example/n \r\n7\r\nfirst\t\r\nsecond\r\n!@#$FileEnd!@#$\r\n",
            { { 65536, { Entry(u"text\r", u"http://web.example/n", 7, u"first", u"second") } } } },
        { "text in UTF-8, the other lines in the code page",
            "1\n65536\n1\n\xEA\xB3\xB5\xEC\xA7\x80\n\xB0\xF8\xC1\xF6\n9\n\n\n",
            { { 65536, { Entry(u"공지", u"공지", 9) } } } },
        { "texts cut to 255 characters",
            "1\n65536\n1\n" + Lines(std::string(300, 't'), std::string(300, 'l'), "0", std::string(256, 'a')),
            { { 65536,
                { Entry(std::u16string(255, u't'), std::u16string(255, u'l'), 0, std::u16string(255, u'a')) } } } },
        { "what follows the last line feed is ignored", "1\n65536\n2\n" + Lines("a", "l1") + "b\nl2\n0\nx\ny",
            { { 65536, { Entry(u"a", u"l1") } } } },
        { "a count larger than the entries ends at the separator; the next file stays whole",
            "1\n65536\n3\n" + Lines("a", "l1") + "b\nl2\n" + kEnd + "1\n65538\n1\n" + Lines("c", "l3") + kEnd,
            { { 65536, { Entry(u"a", u"l1") } }, { 65538, { Entry(u"c", u"l3") } } } },
        { "a count cut off by the separator",
            "1\n65536\n1\n" + Lines("a", "l1") + "65537\n" + kEnd + "1\n65538\n1\n" + Lines("c", "l3"),
            { { 65536, { Entry(u"a", u"l1") } }, { 65538, { Entry(u"c", u"l3") } } } },
        { "a category that is no number reads 0", "1\nportal\n1\n" + Lines("a", "l"),
            { { 0, { Entry(u"a", u"l") } } } },
        { "a first line other than 1 rejects everything", "2\n65536\n1\n" + Lines("a", "l"), {} },
        { "so does a later file's", "1\n65536\n1\n" + Lines("a", "l") + kEnd + "0\n65537\n1\n" + Lines("b", "l"), {} },
        { "no entry at all", "1\n65536\n1\n" + Lines("a", ""), {} },
        { "nothing", "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RZInfoPanelCategories map { { 1, { Entry(u"stale", u"x") } } };
        EXPECT_EQ(CRZInfoPanelUpdateThread::Parse(c.bytes, map), !c.expected.empty());
        EXPECT_EQ(map, c.expected);
    }

    // Tiny entries by the million would hold far more than the download for the whole run:
    // the first kMaxNotices are kept, across categories.
    const size_t cap = CRZInfoPanelUpdateThread::kMaxNotices;
    std::string many = "1\n65536\n" + std::to_string(cap - 1) + "\n";
    for (size_t i = 0; i < cap - 1; ++i)
        many += Lines(std::to_string(i), "l");
    many += "65537\n3\n" + Lines("last", "l") + Lines("over", "l") + Lines("over", "l");
    RZInfoPanelCategories map;
    ASSERT_TRUE(CRZInfoPanelUpdateThread::Parse(many, map));
    ASSERT_EQ(map[65536].size(), cap - 1);
    EXPECT_EQ(map[65536].back().text, os::Utf8ToUtf16(std::to_string(cap - 2)));
    EXPECT_EQ(map[65537], (std::vector<CRZInfoPanelEntry> { Entry(u"last", u"l") }));
}

class NoticeRotation : public testing::Test {
protected:
    NoticeRotation()
    {
        RZInfoPanelCategories map { { kRZHomePortalGameCode,
                                        { Entry(u"e0", u"l0"), Entry(u"e1", u"l1"), Entry(u"e2", u"l2") } },
            { 65538, { Entry(u"only", u"l") } } };
        m_manager.ReplaceEntries(map);
    }
    std::vector<std::u16string> Next(int count)
    {
        std::vector<std::u16string> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back(m_manager.GetNextEntry().text);
        return texts;
    }

    zqtest::TempHome m_home;
    CRZInfoPanelManager m_manager { u"http://127.0.0.1:9/list", m_home.Path() / "pnpfa.dat" };
};

TEST_F(NoticeRotation, EntriesTakeTurnsWithTheStatus)
{
    using Texts = std::vector<std::u16string>;
    EXPECT_EQ(Next(4), (Texts { u"e1", u"e2", u"e0", u"e1" }));

    m_manager.InitStatusText(); // the text, not yet in the rotation
    m_manager.SetCategory(kRZHomePortalGameCode);
    EXPECT_EQ(Next(1), Texts { u"e1" });
    m_manager.SetStatusText(u"로그인을 해 주세요.", u"");
    m_manager.SetCategory(kRZHomePortalGameCode);
    EXPECT_EQ(Next(8),
        (Texts { u"로그인을 해 주세요.", u"e1", u"로그인을 해 주세요.", u"e2", u"로그인을 해 주세요.", u"e0",
            u"로그인을 해 주세요.", u"e1" }));

    m_manager.SetCategory(65538);
    EXPECT_EQ(Next(4), (Texts { u"로그인을 해 주세요.", u"only", u"로그인을 해 주세요.", u"only" }));
    m_manager.SetCategory(70000); // no notices: the status and empty entries
    EXPECT_EQ(Next(3), (Texts { u"로그인을 해 주세요.", u"", u"로그인을 해 주세요." }));

    m_manager.SetStatusText(u"", u"ignored"); // out of the rotation
    EXPECT_EQ(m_manager.GetNextEntry(), CRZInfoPanelEntry());
    m_manager.SetCategory(65538);
    EXPECT_EQ(Next(2), (Texts { u"only", u"only" }));

    m_manager.SetStatusText(std::u16string(300, u's'), std::u16string(300, u'k'));
    const CRZInfoPanelEntry status = m_manager.GetNextEntry();
    EXPECT_EQ(status, Entry(std::u16string(255, u's'), std::u16string(255, u'k')));

    // A replacement restarts the rotation.
    m_manager.SetStatusEntry(CRZInfoPanelEntry());
    m_manager.SetCategory(kRZHomePortalGameCode);
    Next(2);
    RZInfoPanelCategories fresh { { kRZHomePortalGameCode, { Entry(u"n0", u"l"), Entry(u"n1", u"l") } } };
    m_manager.ReplaceEntries(fresh);
    EXPECT_EQ(fresh.count(65538), 1u) << "the old notices leave with the caller";
    EXPECT_EQ(Next(2), (Texts { u"n1", u"n0" }));
}

// The update thread's cycles against the loopback server.
class NoticeUpdates : public testing::Test {
protected:
    void SetUp() override { ServeFiles({ FileA(), FileB() }); }
    static std::string FileA() { return "1\n65536\n1\n" + Lines("a", "http://web.example/a"); }
    static std::string FileB() { return "1\n65538\n1\n" + Lines("b", "http://web.example/b", "2"); }
    static std::string Joined(const std::vector<std::string>& files)
    {
        std::string all;
        for (const std::string& file : files)
            all += file + kEnd;
        return all;
    }
    // The list names /f0.txt, /f1.txt, ... with CR LF line ends.
    void ServeFiles(const std::vector<std::string>& files)
    {
        std::string list;
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string path = "/f" + std::to_string(i) + ".txt";
            m_server.Route(path, zqtest::HttpReply { .body = files[i] });
            list += m_server.Url(path) + "\r\n";
        }
        m_server.Route(kListPath, zqtest::HttpReply { .body = list });
    }
    std::string Cache() const
    {
        std::ifstream in(m_cache, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteCache(const std::string& bytes) const { std::ofstream(m_cache, std::ios::binary) << bytes; }
    ino_t CacheInode() const
    {
        struct stat st { };
        return ::stat(m_cache.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    std::unique_ptr<CRZInfoPanelManager> Make()
    {
        return std::make_unique<CRZInfoPanelManager>(os::Utf8ToUtf16(m_server.Url(kListPath)), m_cache);
    }
    static RZInfoPanelCategories Parsed(const std::string& bytes)
    {
        RZInfoPanelCategories map;
        CRZInfoPanelUpdateThread::Parse(bytes, map);
        return map;
    }

    zqtest::TempHome m_home;
    os::VirtualClock m_clock;
    zqtest::HttpServer m_server;
    fs::path m_cache { m_home.Path() / "pnpfa.dat" };
};

TEST_F(NoticeUpdates, ACycleAcceptsAChangedDownloadOnce)
{
    auto manager = Make();
    CRZInfoPanelUpdateThread& updates = manager->GetUpdateThread();
    EXPECT_FALSE(updates.HasAccepted());
    updates.RunCycle();
    const std::string joined = Joined({ FileA(), FileB() });
    EXPECT_EQ(manager->GetCategories(), Parsed(joined));
    EXPECT_EQ(Cache(), joined);
    EXPECT_EQ(updates.GetAcceptedCrc(), Crc32(0, joined.data(), joined.size()));

    // The same bytes again: neither parsed nor swapped in nor written.
    const ino_t inode = CacheInode();
    EXPECT_EQ(manager->GetNextEntry().text, u"a");
    updates.RunCycle();
    EXPECT_EQ(CacheInode(), inode);
    EXPECT_EQ(manager->GetNextEntry().text, u"a") << "the rotation was not restarted";

    ServeFiles({ FileB() });
    updates.RunCycle();
    EXPECT_EQ(manager->GetCategories(), Parsed(FileB()));
    EXPECT_EQ(Cache(), Joined({ FileB() }));
}

TEST_F(NoticeUpdates, AFailedCycleAcceptsNothing)
{
    const struct Case {
        const char* what;
        std::function<void(zqtest::HttpServer&)> arrange;
    } cases[] = {
        { "the second file is missing",
            [](zqtest::HttpServer& server) {
                server.Route("/f1.txt", zqtest::HttpReply { .status = 404, .body = "x" });
            } },
        { "the second file is cut short",
            [](zqtest::HttpServer& server) {
                server.Route(
                    "/f1.txt", zqtest::HttpReply { .headers = { { "Content-Length", "500" } }, .body = FileB() });
            } },
        { "the list is missing",
            [](zqtest::HttpServer& server) { server.Route(kListPath, zqtest::HttpReply { .status = 404 }); } },
        { "the list names nothing",
            [](zqtest::HttpServer& server) { server.Route(kListPath, zqtest::HttpReply { .body = "\r\n\r\n" }); } },
        { "a file is not notices",
            [](zqtest::HttpServer& server) { server.Route("/f1.txt", zqtest::HttpReply { .body = "2\n" }); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        fs::remove(m_cache);
        auto manager = Make();
        manager->GetUpdateThread().RunCycle();
        const RZInfoPanelCategories first = manager->GetCategories();
        const uint32_t crc = manager->GetUpdateThread().GetAcceptedCrc();
        ASSERT_FALSE(first.empty());

        ServeFiles({ FileB(), FileA() });
        c.arrange(m_server);
        manager->GetUpdateThread().RunCycle();
        EXPECT_EQ(manager->GetCategories(), first);
        EXPECT_EQ(manager->GetUpdateThread().GetAcceptedCrc(), crc);
        EXPECT_EQ(Cache(), Joined({ FileA(), FileB() }));
    }
}

TEST_F(NoticeUpdates, TheCacheStandsInUntilADownloadIsAccepted)
{
    const std::string cached = Joined({ "1\n65536\n1\n" + Lines("cached", "http://web.example/c") });
    WriteCache(cached);
    m_server.Route(kListPath, zqtest::HttpReply { .status = 404 });
    auto manager = Make(); // no network yet: the cache is shown from the start
    EXPECT_EQ(manager->GetCategories(), Parsed(cached));
    EXPECT_EQ(manager->GetUpdateThread().GetAcceptedCrc(), Crc32(0, cached.data(), cached.size()));
    manager->GetUpdateThread().RunCycle();
    EXPECT_EQ(manager->GetCategories(), Parsed(cached));

    // The same bytes as the cache from the server: nothing to do.
    ServeFiles({ "1\n65536\n1\n" + Lines("cached", "http://web.example/c") });
    const ino_t inode = CacheInode();
    manager->GetUpdateThread().RunCycle();
    EXPECT_EQ(CacheInode(), inode);

    // Nothing accepted yet and a download that breaks off: only the cache is read, never
    // the cache after the files fetched before the failure.
    fs::remove(m_cache);
    auto fresh = Make();
    EXPECT_FALSE(fresh->GetUpdateThread().HasAccepted());
    WriteCache(cached);
    ServeFiles({ FileA(), FileB() });
    m_server.Route("/f1.txt", zqtest::HttpReply { .status = 500 });
    fresh->GetUpdateThread().RunCycle();
    EXPECT_EQ(fresh->GetCategories(), Parsed(cached));
}

TEST_F(NoticeUpdates, AFailedCacheWriteKeepsTheOldCache)
{
    const std::string old = Joined({ "1\n65536\n1\n" + Lines("old", "http://web.example/o") });
    WriteCache(old);
    const std::string large
        = "1\n65536\n1\n" + Lines(std::string(200, 'n'), "http://web.example/n") + "65537\n40\n" + [] {
              std::string many;
              for (int i = 0; i < 40; ++i)
                  many += Lines("entry " + std::to_string(i), "http://web.example/" + std::to_string(i));
              return many;
          }();
    ServeFiles({ large });
    auto manager = Make();

    // Files of this process may not grow past the old cache's size while the cycle runs.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = old.size() + 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    manager->GetUpdateThread().RunCycle();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(manager->GetCategories(), Parsed(Joined({ large }))) << "shown anyway";
    EXPECT_EQ(Cache(), old);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(m_home.Path()))
        if (entry.path().filename().string().rfind("pnpfa.dat.", 0) == 0)
            left.push_back(entry.path());
    EXPECT_TRUE(left.empty()) << "no temporary file left behind";
}

TEST_F(NoticeUpdates, TheThreadRunsEveryHalfHourOnTheVirtualClock)
{
    auto manager = Make();
    CRZInfoPanelUpdateThread& thread = manager->GetUpdateThread();
    ASSERT_TRUE(manager->StartUpdates());
    ASSERT_TRUE(m_server.WaitForRequests(3)); // the list and its two files, at once
    // The clock moves once the thread waits for its next turn, however long the first one
    // took: time moved before would not count against that wait.
    const auto waiting = [&] {
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (!thread.IsWaiting()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::yield();
        }
        return true;
    };
    ASSERT_TRUE(waiting());
    m_clock.Advance(CRZInfoPanelUpdateThread::kIntervalMs - 1);
    EXPECT_FALSE(m_server.WaitForRequests(4, std::chrono::milliseconds(50))) << "not before the half hour";
    m_clock.Advance(1);
    ASSERT_TRUE(m_server.WaitForRequests(6));
    ASSERT_TRUE(waiting());
    manager->StopUpdates();
    EXPECT_FALSE(thread.IsRunning());
}

TEST_F(NoticeUpdates, StopEndsAStalledDownloadAtOnce)
{
    for (const char* stalled : { kListPath, "/f1.txt" }) {
        SCOPED_TRACE(stalled);
        ServeFiles({ FileA(), FileB() });
        m_server.Route(stalled, zqtest::HttpReply { .neverAnswer = true });
        const size_t before = m_server.Requests().size();
        auto manager = Make();
        ASSERT_TRUE(manager->StartUpdates());
        ASSERT_TRUE(m_server.WaitForRequests(before + (stalled == kListPath ? 1 : 3)));
        const auto start = std::chrono::steady_clock::now();
        manager->StopUpdates();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kDownloadTimeOut) << "not after the download's time-out";
        EXPECT_FALSE(manager->GetUpdateThread().IsRunning());
    }
}

} // namespace
