#include "client/core_api.h"
#include "core/test_controls.h"
#include "os/shell/launch.h"
#include "os/shell/message_box.h"
#include "os/text/encoding.h"
#include "protocol/utility_requests.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "testing/test_support.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

using zqtest::ScopedEnv;

// Programs exist only in a folder of the test's own, and every start is recorded instead
// of run.
class WebLauncher : public testing::Test {
protected:
    void SetUp() override
    {
        m_bin = m_home.Path() / "bin";
        fs::create_directories(m_bin);
        m_path.emplace("PATH", m_bin.string());
        m_browser.emplace("BROWSER", std::nullopt);
        m_previousHook = os::SetSpawnHook([this](const Words& words, uint32_t* processId) {
            m_started.push_back(words);
            if (processId)
                *processId = 4242;
            return true;
        });
        os::SetMessageBoxHandler([](const os::MessageBoxRequest&) { return os::kMessageBoxOk; });
        SetCoreApi(nullptr);
        zqcore::Reset();
    }
    void TearDown() override
    {
        os::SetSpawnHook(m_previousHook);
        os::SetMessageBoxHandler(nullptr);
        CRZWebLauncher::SetBrowserWindowFinder(nullptr);
        zqcore::StopEventThread();
    }

    std::string Program(const std::string& name, bool executable = true) const
    {
        const fs::path path = m_bin / name;
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
        return path.string();
    }

    zqtest::TempHome m_home;
    fs::path m_bin;
    std::optional<ScopedEnv> m_path;
    std::optional<ScopedEnv> m_browser;
    os::SpawnHook m_previousHook;
    std::vector<Words> m_started;
};

TEST_F(WebLauncher, TheCommandComesFromTheUsersBrowserOrTheDesktopsHandler)
{
    const std::string opener = Program("xdg-open");
    const std::string firefox = Program("firefox");
    const std::string spaced = Program("my browser");
    Program("plain-file", false);
    struct Case {
        const char* what;
        std::optional<std::string> browser;
        bool prefer;
        Words words;
        int addressWord;
    } const cases[] = {
        { "no $BROWSER", std::nullopt, true, { opener }, -1 },
        { "one program with a switch", "firefox --new-window", true, { firefox, "--new-window" }, -1 },
        { "first entry that exists, address in place, words after it kept",
            "missing:plain-file:'my browser' -a \"%s\" --b=%%x", true, { spaced, "-a", "%s", "--b=%x" }, 2 },
        { "address inside a word", "firefox --url=%s", true, { firefox, "--url=%s" }, 1 },
        { "no entry exists", "missing:/no/such/browser", true, { opener }, -1 },
        { "not preferred", "firefox", false, { opener }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv browser("BROWSER", c.browser);
        CRZWebLauncher launcher;
        launcher.SetPreferExplorer(c.prefer);
        EXPECT_EQ(launcher.Init(), 0);
        EXPECT_EQ(launcher.GetCommand().words, c.words);
        EXPECT_EQ(launcher.GetCommand().addressWord, c.addressWord);
    }
    EXPECT_EQ(os::BrowserCommand({ { "b", "--url=%s", "x" }, 1 }).With("http://h/%s"),
        (Words { "b", "--url=http://h/%s", "x" }));

    // Without any browser the launcher stays silent.
    fs::remove(opener);
    ScopedEnv browser("BROWSER", "missing");
    CRZWebLauncher launcher;
    EXPECT_EQ(launcher.Init(), ENOENT);
    EXPECT_TRUE(launcher.GetCommand().Empty());
    launcher.OpenUrl(u"http://www.zelvo.invalid/");
    EXPECT_EQ(launcher.OpenServiceUrl(4, 0, 0, 0, u"http://www.zelvo.invalid/"), 0);
    EXPECT_TRUE(m_started.empty());
}

TEST_F(WebLauncher, OnlyWebAddressesAreOpenedEachAsOneArgument)
{
    const std::string opener = Program("xdg-open");
    CRZWebLauncher launcher;
    ASSERT_EQ(launcher.Init(), 0);
    struct Case {
        const char16_t* url;
        bool opened;
    } const cases[] = {
        { u"http://www.zelvo.invalid/a?b=1&c=$(id);`x`|y", true },
        { u"HTTPS://www.zelvo.invalid:8443/한글", true },
        { u"https://h", true },
        { u"", false },
        { u"javascript:alert(1)", false },
        { u"file:///etc/passwd", false },
        { u"--help", false },
        { u"http://", false },
        { u"http:///path", false },
        { u"http://h/a b", false },
        { u"http://h/a\nb", false },
        { u"http://h\\evil", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.url));
        m_started.clear();
        launcher.OpenUrl(c.url);
        if (c.opened)
            EXPECT_EQ(m_started, (std::vector<Words> { { opener, os::Utf16ToUtf8(c.url) } }));
        else
            EXPECT_TRUE(m_started.empty());
    }
    m_started.clear();
    launcher.OpenUrl(nullptr);
    launcher.OpenUrl((u"http://h/" + std::u16string(CRZWebLauncher::kMaxUrlLength, u'a')).c_str());
    EXPECT_TRUE(m_started.empty());
}

TEST_F(WebLauncher, ServicePagesAreCompletedByTheCore)
{
    const std::string opener = Program("xdg-open");
    CRZWebLauncher launcher;
    ASSERT_EQ(launcher.Init(), 0);
    const char* base = std::getenv("ZQ_PLATFORM_URL");
    const std::string host = base && *base ? base : "http://www.zelvo.invalid";
    struct Case {
        const char* what;
        int kind;
        uint32_t target;
        uint32_t value;
        uint32_t flag;
        const char16_t* text;
        std::string opened; // empty: nothing
        bool asksCore;
    } const cases[] = {
        { "a game's page", 2, 0x1200B, 0, 0, nullptr, host + "/game/default.aspx?gc=73739", true },
        { "a game the core does not know", 2, 0x19999, 0, 0, nullptr, "", true },
        { "kind 3 opens nothing", 3, 1, 0, 0, u"http://h/", "", false },
        { "a portal path completed", 4, 0, 0, 1, u"/news/list.aspx", host + "/news/list.aspx", true },
        { "a text opened as it is", 4, 0, 0, 0, u"http://other.invalid/x?y=1", "http://other.invalid/x?y=1", false },
        { "a text that is no web address", 4, 0, 0, 0, u"file:///etc/passwd", "", false },
        { "no text", 4, 0, 0, 1, nullptr, "", false },
        { "a page id with value and text", 7, 12, 3, 1, u"a&b", host + "/page.aspx?id=12&n=3&t=a%26b", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqcore::Reset();
        m_started.clear();
        EXPECT_EQ(launcher.OpenServiceUrl(c.kind, c.target, c.value, c.flag, c.text), c.opened.empty() ? 0 : 1);
        if (c.opened.empty())
            EXPECT_TRUE(m_started.empty());
        else
            EXPECT_EQ(m_started, (std::vector<Words> { { opener, c.opened } }));
        const auto asked = zqcore::LastRequest(CRZGetUrlExFunc::kCode);
        EXPECT_EQ(asked != nullptr, c.asksCore);
        if (asked) {
            const auto& request = static_cast<const CRZGetUrlExFunc&>(*asked);
            EXPECT_EQ(request.m_portalCode, kRZUrlCompletionPortal);
            EXPECT_EQ(request.m_flag1, c.kind == 4 ? 1u : c.flag);
            EXPECT_EQ(request.m_flag2, 0u);
            EXPECT_EQ(request.m_flag3, 0u);
        }
    }
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
}

TEST_F(WebLauncher, PopupsGoThroughTheLauncherPage)
{
    const std::string opener = Program("xdg-open");
    CRZWebLauncher launcher;
    ASSERT_EQ(launcher.Init(), 0);
    CRZUrlTable::GetInstance().AddUrlInfo(u"popup",
        u"http://p.invalid/quilpopup.html?width==%d&&height==%d&&target==%s&&scroll==%s", u"팝업", 0, 0, true);
    std::vector<uint32_t> asked;
    CRZWebLauncher::SetBrowserWindowFinder([&](uint32_t processId) {
        asked.push_back(processId);
        return true;
    });

    launcher.OpenPopup(u"http://g.invalid/a?b=1&&scroll==no#x한", 400, 300, true);
    launcher.OpenPopup(u"https://g.invalid/", 10, 20, false);
    EXPECT_EQ(m_started,
        (std::vector<Words> {
            { opener,
                "http://p.invalid/quilpopup.html?width==400&&height==300&&target=="
                "http%3A%2F%2Fg.invalid%2Fa%3Fb%3D1%26%26scroll%3D%3Dno%23x%ED%95%9C&&scroll==yes" },
            { opener,
                "http://p.invalid/"
                "quilpopup.html?width==10&&height==20&&target==https%3A%2F%2Fg.invalid%2F&&scroll==no" },
        }));
    EXPECT_EQ(asked, (std::vector<uint32_t> { 4242, 4242 }));

    m_started.clear();
    launcher.OpenPopup(u"javascript:alert(1)", 1, 1, true);
    launcher.OpenPopup(nullptr, 1, 1, true);
    launcher.OpenPopup((u"http://g.invalid/" + std::u16string(1000, u'a')).c_str(), 1, 1, true);
    EXPECT_TRUE(m_started.empty());
}

// The one test that starts a real program: its arguments arrive exactly as given, with
// no shell in between to read them.
TEST(Spawn, ArgumentsReachTheProgramAsTheyStand)
{
    zqtest::TempHome home;
    const fs::path out = home.Path() / "args";
    const fs::path fifo = home.Path() / "done";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Words words = { "sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"; echo > \"$1\"", out.string(), fifo.string(),
        "a b", "$(touch pwned)", ";|&`x`" };
    uint32_t processId = 0;
    int error = -1;
    ASSERT_TRUE(os::SpawnDetached(words, &processId, &error));
    EXPECT_NE(processId, 0u);
    EXPECT_EQ(error, 0);
    std::ifstream(fifo).get(); // returns once the program wrote its arguments
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, fifo.string() + "\na b\n$(touch pwned)\n;|&`x`\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

    EXPECT_FALSE(os::SpawnDetached({ "/no/such/program" }, &processId, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(os::SpawnDetached({}, &processId, &error));
}

} // namespace
