#include "os/base/clock.h"
#include "os/http/cookie_jar.h"
#include "os/http/fetch_wire.h"
#include "os/http/http_client.h"
#include "testing/child_process.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(Http, GetReadsStatusHeadersAndBody)
{
    zqtest::HttpServer server;
    server.Route(
        "/file.xml", zqtest::HttpReply { 200, { { "Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT" } }, "<a/>" });

    os::HttpRequest request;
    request.url = server.Url("/file.xml?x=1");
    request.userAgent = "agent/1";
    request.headers = { "X-Extra: yes" };
    request.referrer = "http://ref.example/";
    const os::HttpResponse response = os::HttpGet(request);
    ASSERT_TRUE(response.Ok()) << response.errorText;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "<a/>");
    EXPECT_EQ(response.lastModified, 784111777);
    EXPECT_EQ(response.Header("last-modified"), "Sun, 06 Nov 1994 08:49:37 GMT");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/file.xml");
    EXPECT_EQ(requests[0].query, "x=1");
    EXPECT_EQ(requests[0].Header("User-Agent"), "agent/1");
    EXPECT_EQ(requests[0].Header("X-Extra"), "yes");
    EXPECT_EQ(requests[0].Header("Referer"), "http://ref.example/");

    // An unknown path is a 404 with a body: a completed transfer, not a failure.
    request.url = server.Url("/missing");
    const os::HttpResponse missing = os::HttpGet(request);
    EXPECT_TRUE(missing.Ok());
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.lastModified, -1);
}

TEST(Http, FailuresAreBounded)
{
    zqtest::HttpServer server;
    server.Route("/silent", zqtest::HttpReply { .neverAnswer = true });
    server.Route("/big", zqtest::HttpReply { .body = std::string(5000, 'x') });

    os::HttpRequest request;
    request.url = server.Url("/silent");
    request.totalTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    os::HttpResponse response = os::HttpGet(request);
    EXPECT_EQ(response.error, os::HttpError::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, zqtest::kHangCeiling); // not until the server goes
    EXPECT_FALSE(response.errorText.empty());

    // The short time-out was for the silent server only: a loaded machine may take longer
    // than that over a whole answer.
    request.totalTimeoutMs = os::HttpRequest {}.totalTimeoutMs;
    request.url = server.Url("/big");
    request.maxBodyBytes = 4999;
    EXPECT_EQ(os::HttpGet(request).error, os::HttpError::TooLarge);
    request.maxBodyBytes = 5000;
    EXPECT_EQ(os::HttpGet(request).body.size(), 5000u);

    // A port nobody listens on: the server's own port after it stopped.
    uint16_t closedPort;
    {
        zqtest::HttpServer gone;
        closedPort = gone.Port();
    }
    request.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    EXPECT_EQ(os::HttpGet(request).error, os::HttpError::Connect);

    for (const char* url : { "ftp://127.0.0.1/x", "file:///etc/passwd", "not a url" }) {
        request.url = url;
        const os::HttpError error = os::HttpGet(request).error;
        EXPECT_TRUE(error == os::HttpError::BadUrl || error == os::HttpError::Connect) << url;
    }
}

TEST(Http, AbortFromAnotherThread)
{
    zqtest::HttpServer server;
    server.Route("/silent", zqtest::HttpReply { .neverAnswer = true });
    os::HttpTransfer transfer;
    os::HttpResponse response;
    std::thread worker([&] {
        os::HttpRequest request;
        request.url = server.Url("/silent");
        request.totalTimeoutMs = 600'000;
        response = transfer.Get(request);
    });
    ASSERT_TRUE(server.WaitForRequests(1));
    const auto start = std::chrono::steady_clock::now();
    transfer.Abort();
    worker.join();
    EXPECT_EQ(response.error, os::HttpError::Aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, zqtest::kHangCeiling); // far below the 10-minute time-out

    os::HttpRequest again;
    again.url = server.Url("/other");
    EXPECT_EQ(transfer.Get(again).error, os::HttpError::Aborted);
    transfer.Reset();
    EXPECT_EQ(transfer.Get(again).status, 404);
}

// The processes whose parent is `parent`, zombies included.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t of = 0;
        if (rest >> state >> of && of == parent)
            children.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return children;
}

// The standby helper serves one hop after another; one that died while it waited costs
// its hop nothing (a helper of its own makes it), and no helper is left behind unreaped.
TEST(Http, TheStandbyHelperServesHopAfterHop)
{
    zqtest::HttpServer server;
    server.Route("/a", zqtest::HttpReply { 200, {}, "first" });
    server.Route("/b", zqtest::HttpReply { 200, {}, std::string(200'000, 'b') });
    const std::vector<pid_t> before = ChildrenOf(getpid());
    os::StartStandbyHttpHelper();
    os::StartStandbyHttpHelper(); // one standby at most
    std::vector<pid_t> standby = ChildrenOf(getpid());
    std::erase_if(standby, [&](pid_t pid) { return std::ranges::find(before, pid) != before.end(); });
    ASSERT_EQ(standby.size(), 1u);

    os::HttpRequest request;
    for (const char* path : { "/a", "/b", "/a" }) {
        request.url = server.Url(path);
        const os::HttpResponse response = os::HttpGet(request);
        ASSERT_TRUE(response.Ok()) << path << ": " << response.errorText;
        EXPECT_EQ(response.body, path == std::string_view("/a") ? "first" : std::string(200'000, 'b'));
    }
    const std::vector<pid_t> after = ChildrenOf(getpid());
    EXPECT_EQ(after.size(), before.size() + 1) << "the same helper served every hop";
    EXPECT_NE(std::ranges::find(after, standby[0]), after.end());

    kill(standby[0], SIGKILL);
    request.url = server.Url("/a");
    const os::HttpResponse afterDeath = os::HttpGet(request);
    ASSERT_TRUE(afterDeath.Ok()) << afterDeath.errorText;
    EXPECT_EQ(afterDeath.body, "first");
    EXPECT_EQ(ChildrenOf(getpid()), before) << "the dead standby and the hop's own helper were reaped";
    EXPECT_EQ(server.Requests().size(), 4u);
}

// The program's part of the next test, in a process of its own: a transfer that waits on a
// silent server far longer than any test.
constexpr char kSilentUrlSetting[] = "ZQ_HTTP_TEST_SILENT_URL";

// A helper serves only the program that started it: killed with it, it does not run on to
// its own time-out.
TEST(Http, TheHelperEndsWithTheProgram)
{
    if (const char* silent = std::getenv(kSilentUrlSetting)) {
        os::HttpRequest request;
        request.url = silent;
        request.connectTimeoutMs = request.totalTimeoutMs = 600'000;
        os::HttpGet(request);
        std::_Exit(1); // never reached: the test kills us
    }
    zqtest::LoopbackPort port;
    const zqtest::ScopedEnv silent(kSilentUrlSetting, port.Url("/silent"));
    zqtest::HttpServer server(port);
    server.Route("/silent", zqtest::HttpReply { .neverAnswer = true });
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const pid_t program = zqtest::StartChild({ self, "--gtest_filter=Http.TheHelperEndsWithTheProgram" });
    ASSERT_NE(program, 0);
    ASSERT_TRUE(server.WaitForRequests(1)) << "the helper asked the server";

    // The helper: the program's child.
    const std::vector<pid_t> helpers = ChildrenOf(program);
    ASSERT_EQ(helpers.size(), 1u);
    const pid_t helper = helpers[0];
    const int helperEnd = static_cast<int>(syscall(SYS_pidfd_open, helper, 0));
    ASSERT_GE(helperEnd, 0);

    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    pollfd ended { helperEnd, POLLIN, 0 };
    int ready;
    while ((ready = poll(&ended, 1, 60'000)) < 0 && errno == EINTR) { }
    close(helperEnd);
    EXPECT_EQ(ready, 1) << "the helper still runs a minute after its program was killed";
}

TEST(Http, RedirectsAndCookiesPerHop)
{
    os::ProcessCookies().Clear();
    zqtest::HttpServer server;
    server.Route("/start", zqtest::HttpReply { 302, { { "Location", "/end" }, { "Set-Cookie", "sid=abc; Path=/" } } });
    server.Route("/end", zqtest::HttpReply { 200, {}, "done" });

    os::HttpRequest request;
    request.url = server.Url("/start");
    request.useCookies = true;
    EXPECT_EQ(os::HttpGet(request).status, 302); // not followed unless asked

    request.followRedirects = true;
    const os::HttpResponse response = os::HttpGet(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "done");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].path, "/end");
    EXPECT_EQ(requests[1].cookies.at("sid"), "abc"); // set by the first answer
    EXPECT_EQ(requests[2].cookies.at("sid"), "abc");

    // Without the jar nothing is sent.
    request.useCookies = false;
    os::HttpGet(request);
    EXPECT_TRUE(server.Requests().back().cookies.empty());
    os::ProcessCookies().Clear();
}

TEST(Http, StopAfterHeadersDoesNotWaitForTheBody)
{
    zqtest::HttpServer server;
    server.Route("/hit", zqtest::HttpReply { 200, { { "Content-Length", "100000" } }, "only a little" });
    os::HttpRequest request;
    request.url = server.Url("/hit");
    request.stopAfterHeaders = true;
    const os::HttpResponse response = os::HttpGet(request);
    EXPECT_TRUE(response.Ok()) << response.errorText;
    EXPECT_EQ(response.status, 200);
}

TEST(CookieJar, MatchingRules)
{
    os::VirtualClock clock(1'000'000, 1'767'225'600'000); // 2026-01-01
    os::CookieJar jar;
    struct Set {
        const char* url;
        const char* cookie;
        bool accepted;
    } const sets[] = {
        { "http://www.game.example/a/page.aspx", "host=1", true }, // host only, path /a
        { "http://www.game.example/", "wide=2; Domain=.game.example", true },
        { "http://www.game.example/", "deep=3; Path=/a/b", true },
        { "http://www.game.example/", "safe=4; Secure", true },
        { "http://www.game.example/", "foreign=5; Domain=other.example", false },
        { "http://www.game.example/", "novalue", false },
        { "http://www.game.example/", "old=6; Expires=Thu, 01 Jan 2015 00:00:00 GMT", true },
        { "http://www.game.example/", "brief=7; Max-Age=60", true },
        { "http://127.0.0.1/", "ip=8; Domain=0.0.1", false },
    };
    for (const auto& s : sets)
        EXPECT_EQ(jar.Set(s.url, s.cookie), s.accepted) << s.cookie;

    struct Get {
        const char* url;
        const char* name;
        const char* expected;
    } const gets[] = {
        { "http://www.game.example/a/b/c", "", "deep=3; host=1; wide=2; brief=7" },
        { "http://www.game.example/ab", "", "wide=2; brief=7" }, // /a does not cover /ab
        { "http://news.game.example/a/", "", "wide=2" }, // host-only cookies stay home
        { "https://WWW.game.example/", "", "wide=2; safe=4; brief=7" },
        { "http://www.game.example/a/", "host", "host=1" },
        { "http://other.example/", "", "" },
        { "garbage", "", "" },
    };
    for (const auto& g : gets)
        EXPECT_EQ(jar.Get(g.url, g.name), g.expected) << g.url;

    clock.Advance(61'000); // wall time moves with the virtual clock
    EXPECT_EQ(jar.Get("http://www.game.example/", ""), "wide=2");
    jar.Set("http://www.game.example/", "wide=gone; Domain=game.example; Max-Age=0");
    EXPECT_EQ(jar.Get("http://www.game.example/", ""), "");
}

TEST(Http, ParseHttpDate)
{
    EXPECT_EQ(os::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(os::ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
    EXPECT_EQ(os::ParseHttpDate("Sun Nov  6 08:49:37 1994"), 784111777);
    EXPECT_EQ(os::ParseHttpDate("sun, 06 nov 1994 08:49:37 utc"), 784111777);
    EXPECT_EQ(os::ParseHttpDate("Thu, 01-Jan-2037 00:00:00 GMT"), 2114380800);
    for (const char* bad : { "", "yesterday", "Sun, 06 Nov 1994", "Sun, 31 Feb 1994 08:49:37 GMT",
             "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT 12", "Sun, 06 Nov 1994 08:49 GMT" })
        EXPECT_EQ(os::ParseHttpDate(bad), -1) << bad;
}

// The hop and its outcome cross to the transfer helper and back whole; a cut or padded
// message is refused, never read past its end.
TEST(Http, HelperMessagesRoundTrip)
{
    os::FetchHop hop { "https://a.example/x", { "Cookie: a=1", "X: y" }, "agent", "https://ref/", true, true, 10, 20,
        1u << 20 };
    const std::string hopBytes = os::EncodeFetchHop(hop);
    const auto hopBack = os::DecodeFetchHop(hopBytes);
    ASSERT_TRUE(hopBack);
    EXPECT_EQ(hopBack->url, hop.url);
    EXPECT_EQ(hopBack->headers, hop.headers);
    EXPECT_EQ(hopBack->referrer, hop.referrer);
    EXPECT_TRUE(hopBack->stopAfterHeaders && hopBack->followsRedirects);
    EXPECT_EQ(hopBack->totalTimeoutMs, 20u);
    EXPECT_EQ(hopBack->maxBodyBytes, 1u << 20);

    os::FetchOutcome outcome { 0, 0, "", 302, { { "Location", "/b" }, { "Set-Cookie", "s=2" } },
        std::string("\0body", 5), "https://a.example/b" };
    const std::string outcomeBytes = os::EncodeFetchOutcome(outcome);
    const auto outcomeBack = os::DecodeFetchOutcome(outcomeBytes);
    ASSERT_TRUE(outcomeBack);
    EXPECT_EQ(outcomeBack->status, 302);
    EXPECT_EQ(outcomeBack->headers, outcome.headers);
    EXPECT_EQ(outcomeBack->body, outcome.body);
    EXPECT_EQ(outcomeBack->redirectUrl, outcome.redirectUrl);

    for (size_t cut = 0; cut < outcomeBytes.size(); ++cut)
        EXPECT_FALSE(os::DecodeFetchOutcome(std::string_view(outcomeBytes).substr(0, cut))) << cut;
    for (size_t cut = 0; cut < hopBytes.size(); ++cut)
        EXPECT_FALSE(os::DecodeFetchHop(std::string_view(hopBytes).substr(0, cut))) << cut;
    EXPECT_FALSE(os::DecodeFetchHop(hopBytes + "x"));
    // A count far beyond the bytes that follow.
    EXPECT_FALSE(os::DecodeFetchOutcome(std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\x7f", 20)));
}

} // namespace
