#include "os/http/cookie_jar.h"
#include "platform/internet_client.h"
#include "platform/web_helpers.h"
#include "platform/xml_http.h"
#include "testing/http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string ReadAll(CSInternetClient& client, uint32_t chunk)
{
    std::string out;
    std::string buffer(chunk, '\0');
    int got;
    while ((got = client.Read(buffer.data(), chunk)) > 0)
        out.append(buffer.data(), static_cast<size_t>(got));
    return out;
}

TEST(HttpClient, PathsUnderTheConnectionFolder)
{
    zqtest::HttpServer server;
    struct Case {
        std::string connect; // after the host
        const char16_t* name;
        const char* path;
    } const cases[] = {
        { "/path/to", u"file.xml", "/path/to/file.xml" },
        { "", u"file.xml", "/file.xml" },
        { "/", u"a/b.txt", "/a/b.txt" },
    };
    for (const auto& c : cases) {
        CSHttpClient client;
        ASSERT_EQ(client.Open(), 1);
        ASSERT_EQ(client.Connect(Wide("127.0.0.1" + c.connect).c_str(), nullptr, nullptr, server.Port(), 0), 1);
        EXPECT_EQ(client.SendRequest(c.name, -1, nullptr, 0), 1) << c.path;
        EXPECT_EQ(client.GetStatusCode(), 404);
        EXPECT_EQ(server.Requests().back().path, c.path);
    }
    // The port may also follow the host when the argument is 0.
    CSHttpClient client;
    client.Open();
    ASSERT_EQ(client.Connect(Wide(server.HostPort() + "/x").c_str()), 1);
    ASSERT_EQ(client.SendRequest(u"y", -1, nullptr, 0), 1);
    EXPECT_EQ(server.Requests().back().path, "/x/y");
    EXPECT_EQ(server.Requests().back().Header("User-Agent"), "ZelvoHttpClient");
}

TEST(HttpClient, ReadsBodySizeAndLastModified)
{
    zqtest::HttpServer server;
    const std::string body = "0123456789abcdefghij";
    server.Route("/d/f.bin", zqtest::HttpReply { 200, { { "Last-Modified", "Fri, 29 Feb 2008 23:59:07 GMT" } }, body });
    server.Route("/plain", zqtest::HttpReply { 200, {}, "x" });

    CSHttpClient client;
    client.Open();
    client.Connect(u"127.0.0.1/d", nullptr, nullptr, server.Port(), 0);
    ASSERT_EQ(client.SendRequest(u"f.bin", -1, u"http://ref/", 0), 1);
    EXPECT_EQ(server.Requests().back().Header("Referer"), "http://ref/");
    EXPECT_EQ(client.GetStatusCode(), 200);
    EXPECT_EQ(client.GetSize(), 20);
    EXPECT_EQ(ReadAll(client, 7), body);
    EXPECT_EQ(client.Read(nullptr, 0), 0);
    EXPECT_EQ(client.GetSize(), 20); // and reading starts over
    EXPECT_EQ(ReadAll(client, 64), body);

    os::CalendarTime time;
    ASSERT_EQ(client.GetLastModified(&time), 1);
    EXPECT_EQ(time.year, 2008);
    EXPECT_EQ(time.month, 2);
    EXPECT_EQ(time.day, 29);
    EXPECT_EQ(time.hour, 23);
    EXPECT_EQ(time.minute, 59);
    EXPECT_EQ(time.second, 7);

    // From an offset; the end of the body is still a valid offset, past it is not.
    ASSERT_EQ(client.SendRequest(u"f.bin", 15, nullptr, 0), 1);
    EXPECT_EQ(ReadAll(client, 4), "fghij");
    ASSERT_EQ(client.SendRequest(u"f.bin", 20, nullptr, 0), 1);
    EXPECT_EQ(ReadAll(client, 4), "");
    EXPECT_EQ(client.SendRequest(u"f.bin", 21, nullptr, 0), 0);
    EXPECT_EQ(client.GetSize(), -1); // a failed request leaves none open
    EXPECT_EQ(client.Read(nullptr, 0), -1);

    client.Connect(u"127.0.0.1", nullptr, nullptr, server.Port(), 0);
    ASSERT_EQ(client.SendRequest(u"plain", -1, nullptr, 0), 1);
    time.year = 5;
    EXPECT_EQ(client.GetLastModified(&time), 0);
    EXPECT_EQ(time.year, 0);
}

TEST(HttpClient, Failures)
{
    CSHttpClient client;
    EXPECT_EQ(client.Connect(u"127.0.0.1"), 0);
    EXPECT_EQ(client.GetErrorText(), u"Session not initialized!");
    EXPECT_EQ(client.GetSize(), -1);

    zqtest::HttpServer server;
    server.Route("/silent", zqtest::HttpReply { .neverAnswer = true });
    client.Open();
    client.Connect(u"127.0.0.1", nullptr, nullptr, server.Port(), 0);
    client.SetTimeouts(1000, 300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.SendRequest(u"silent", -1, nullptr, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, zqtest::kHangCeiling); // not until the server goes
    EXPECT_EQ(client.GetLastErrorCode(), 28u); // libcurl's time-out
    EXPECT_FALSE(client.GetErrorText().empty());
    EXPECT_EQ(client.GetStatusCode(), 0);

    client.Close();
    EXPECT_EQ(client.SendRequest(u"silent", -1, nullptr, 0), 0); // closed: no connection
}

TEST(XmlHttp, RequestOutcomes)
{
    zqtest::HttpServer server;
    server.Route("/ok.xml", zqtest::HttpReply { .body = std::string("<a k=\"v\">x\0y</a>", 16) });
    server.Route("/script.js", zqtest::HttpReply { .body = "var s = '<r><c/></r>';" });
    server.Route("/noquote.js", zqtest::HttpReply { .body = "<r/>" });
    server.Route("/empty", zqtest::HttpReply {});
    server.Route("/bad.xml", zqtest::HttpReply { .body = "plain words" });
    server.Route("/moved", zqtest::HttpReply { 302, { { "Location", "/ok.xml" } } });
    server.Route("/silent", zqtest::HttpReply { .neverAnswer = true });

    struct Case {
        const char* path;
        int skipToQuote;
        bool ok;
        const char16_t* error;
    } const cases[] = {
        { "/ok.xml", 0, true, u"" },
        { "/moved", 0, true, u"" },
        { "/script.js", 1, true, u"" },
        { "/noquote.js", 1, false, u"Can not find body" },
        { "/empty", 0, false, u"Can not find body" },
        { "/bad.xml", 0, false, u"Parse Xml Failed" },
        { "/missing", 0, false, u"ErrorCode = 0, Status Code = 404" },
        { "/silent", 0, false, u"ErrorCode = 28, Status Code = 0" },
    };
    for (const auto& c : cases) {
        CSXmlHttp xml;
        // Short only where the time-out is what is tested: each hop starts a transfer
        // helper, which takes its time on a loaded machine.
        xml.SetSocketTimeout(std::string_view(c.path) == "/silent"
                ? 300
                : static_cast<uint32_t>(std::chrono::milliseconds(zqtest::kHangCeiling).count()));
        const int result = xml.Request(Wide(server.Url(c.path)).c_str(), nullptr, c.skipToQuote);
        EXPECT_EQ(result, c.ok ? 1 : 0) << c.path;
        if (c.ok)
            ASSERT_NE(xml.GetRoot(), nullptr) << c.path;
        else
            EXPECT_EQ(xml.GetErrorText(), c.error) << c.path;
    }

    CSXmlHttp xml;
    ASSERT_EQ(xml.Request(Wide(server.Url("/ok.xml")).c_str(), u"X-One: 1\r\nX-Two: 2", 0), 1);
    EXPECT_EQ(xml.GetRoot()->GetText(), u"x y"); // the zero byte read as a blank
    EXPECT_EQ(xml.GetRoot()->GetAttribute(u"k"), u"v");
    EXPECT_EQ(server.Requests().back().Header("X-One"), "1");
    EXPECT_EQ(server.Requests().back().Header("X-Two"), "2");
}

TEST(WebHelpers, HitUrlAndCookies)
{
    os::ProcessCookies().Clear();
    zqtest::HttpServer server;
    server.Route("/log.aspx", zqtest::HttpReply { 200, { { "Set-Cookie", "seen=1; Path=/" } }, "ignored" });
    const std::u16string base = Wide(server.Url("/"));

    ASSERT_EQ(SetInternetCookie(base.c_str(), u"sid", u"abc; path=/"), 1);
    ASSERT_EQ(SetInternetCookie(base.c_str(), nullptr, u"lang=ko"), 1);
    EXPECT_EQ(SetInternetCookie(base.c_str(), nullptr, u"no value"), 0);

    HitUrl(Wide(server.Url("/log.aspx?ST=zelvo&BN=x")).c_str());
    ASSERT_EQ(server.Requests().size(), 1u); // returned only after the server answered
    const zqtest::HttpRecord hit = server.Requests()[0];
    EXPECT_EQ(hit.query, "ST=zelvo&BN=x");
    EXPECT_EQ(hit.Header("User-Agent"), "quil");
    EXPECT_EQ(hit.cookies.at("sid"), "abc");
    EXPECT_EQ(hit.cookies.at("lang"), "ko");

    // The server's cookie is in the same jar.
    uint32_t size = 0;
    EXPECT_EQ(GetInternetCookie(base.c_str(), nullptr, nullptr, &size), 1);
    EXPECT_EQ(size, std::u16string(u"sid=abc; lang=ko; seen=1").size() + 1);
    std::u16string buffer(size, u'#');
    uint32_t small = 3;
    EXPECT_EQ(GetInternetCookie(base.c_str(), nullptr, buffer.data(), &small), 0);
    EXPECT_EQ(small, size);
    ASSERT_EQ(GetInternetCookie(base.c_str(), nullptr, buffer.data(), &size), 1);
    EXPECT_EQ(std::u16string(buffer.c_str()), u"sid=abc; lang=ko; seen=1");
    size = static_cast<uint32_t>(buffer.size());
    ASSERT_EQ(GetInternetCookie(base.c_str(), u"seen", buffer.data(), &size), 1);
    EXPECT_EQ(std::u16string(buffer.c_str()), u"seen=1");
    EXPECT_EQ(GetInternetCookie(u"http://elsewhere.example/", nullptr, buffer.data(), &size), 0);

    // A server that never answers cannot hold the caller past the client's time-out;
    // here the server is gone, so the hit fails at once and silently.
    uint16_t gonePort;
    {
        zqtest::HttpServer gone;
        gonePort = gone.Port();
    }
    HitUrl(Wide("http://127.0.0.1:" + std::to_string(gonePort) + "/x").c_str());
    os::ProcessCookies().Clear();
}

} // namespace
