// The demo's local portal host (testing/portal_host.h): its route table, and its site in
// resources/portal read by the program's own readers, as the demo account finds it.
#include "os/http/http_client.h"
#include "os/text/encoding.h"
#include "portal/ad_toast_manager.h"
#include "portal/hot_clip_manager.h"
#include "portal/info_panel_manager.h"
#include "portal/promotion_list.h"
#include "testing/http_server.h"
#include "testing/portal_host.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

os::HttpResponse Get(const std::string& url)
{
    os::HttpRequest request;
    request.url = url;
    return os::HttpGet(request);
}

// A PNG's width and height from its header.
std::pair<int, int> PngSize(const std::string& bytes)
{
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0)
        return { 0, 0 };
    const auto word = [&](size_t at) {
        return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 | int(uint8_t(bytes[at + 2])) << 8
            | int(uint8_t(bytes[at + 3]));
    };
    return { word(16), word(20) };
}

class DemoSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(
            m_site.Load(zqtest::SourceDir() / "resources" / "portal", zqtest::BuildDir() / "portal_pictures", error))
            << error;
        m_site.Mount(m_server);
    }

    zqtest::TempHome m_home;
    zqtest::PortalSite m_site;
    zqtest::HttpServer m_server;
};

TEST_F(DemoSiteTest, EveryRouteAnswersWithItsFileAndTheHostsOwnAddress)
{
    ASSERT_FALSE(m_site.Pages().empty());
    for (const zqtest::PortalSite::Page& page : m_site.Pages()) {
        const os::HttpResponse response = Get(m_server.Url(page.prefix ? page.path + "x" : page.path));
        EXPECT_EQ(response.status, 200) << page.path;
        EXPECT_EQ(response.Header("Content-Type"), page.contentType) << page.path;
        EXPECT_EQ(response.body.find("{host}"), std::string::npos) << page.path;
        // Every address the site names on its host is one it serves.
        static const std::regex own("http://127\\.0\\.0\\.1:[0-9]+(/[^\"?\\s<>]*)");
        for (std::sregex_iterator it(response.body.begin(), response.body.end(), own), end; it != end; ++it) {
            EXPECT_EQ(it->str().rfind(m_server.Url(""), 0), 0u) << page.path << " names " << it->str();
            EXPECT_EQ(Get(it->str()).status, 200) << page.path << " names " << it->str();
        }
    }
}

TEST_F(DemoSiteTest, TheProgramReadsNoticesPromotionsAndPicturesThatSuitTheDemoAccount)
{
    // The notice panel's list and files, as its update thread fetches them.
    CRZInfoPanelUpdateThread notices(
        nullptr, os::Utf8ToUtf16(m_server.Url("/ZelvoQuil/HTML/quilnoticepanel.htm")), m_home.Path() / "pnpfa.dat");
    std::string buffer;
    ASSERT_TRUE(notices.Download(os::Utf8ToUtf16(m_server.Url("/ZelvoQuil/HTML/quilnoticepanel.htm")), buffer));
    RZInfoPanelCategories categories;
    ASSERT_TRUE(CRZInfoPanelUpdateThread::Parse(buffer, categories));
    for (uint32_t game : { 0x10000u, 0x12101u, 0x1200Bu }) {
        ASSERT_TRUE(categories.contains(game)) << std::hex << game;
        for (const CRZInfoPanelEntry& entry : categories[game]) {
            EXPECT_FALSE(entry.text.empty());
            EXPECT_EQ(Get(os::Utf16ToUtf8(entry.link)).status, 200) << os::Utf16ToUtf8(entry.link);
        }
    }
    EXPECT_NE(categories[0x12101u][0].text.find(u"[구름 농장]"), std::u16string::npos);

    // The demo account: 17 years old, with characters in the farm, the racing, the legend,
    // the tower and the silver continent.
    const RZPromotionAudience demo { 17, 0, [](uint32_t game) {
                                        return game == 0x12101 || game == 0x17005 || game == 0x1200B || game == 0x17007
                                            || game == 0x17010;
                                    } };
    const auto picture = [](const std::u16string& url) { return PngSize(Get(os::Utf16ToUtf8(url)).body); };

    std::vector<CRZAdToastInfo> toasts;
    ASSERT_TRUE(
        CRZAdToastManager::ParseList(Get(m_server.Url("/quil/app/QuilToastPromotionPanelForApp.aspx")).body, toasts));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(IsPromotionEligible(toasts[0], demo, PromotionNow()));
    EXPECT_EQ(picture(toasts[0].imageUrl), std::make_pair(236, 172)) << "the advertising toast's picture size";
    EXPECT_EQ(Get(os::Utf16ToUtf8(toasts[0].link)).status, 200);

    std::vector<CRZHotClipInfo> clips;
    ASSERT_TRUE(
        CRZHotClipManager::ParseList(Get(m_server.Url("/quil/app/QuilHotClipPromotionPanelForApp.aspx")).body, clips));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_TRUE(IsPromotionEligible(clips[0], demo, PromotionNow()));
    EXPECT_EQ(picture(clips[0].imageUrl), std::make_pair(466, 188)) << "the news popup's page size";
    EXPECT_EQ(Get(os::Utf16ToUtf8(clips[0].link)).status, 200);
}

TEST_F(DemoSiteTest, ARouteTableServesOnlyTheFilesItNamesByTheLongestRoute)
{
    const fs::path content = m_home.Path() / "site";
    fs::create_directories(content / "pages");
    std::ofstream(content / "pages" / "a.html") << "a";
    std::ofstream(content / "pages" / "b.html") << "b";
    std::ofstream(content / "list.txt") << "at http://{host}/p and {host}{host}";
    std::ofstream(content / "secret.html") << "secret";
    std::ofstream(content / "site.txt") << "# routes\n"
                                           "/p/* pages/a.html\n"
                                           "/p/q/* pages/b.html   # the longer one wins\n"
                                           "/list list.txt\n";
    zqtest::PortalSite site;
    std::string error;
    ASSERT_TRUE(site.Load(content, m_home.Path() / "pictures", error)) << error;
    zqtest::HttpServer server;
    site.Mount(server);
    EXPECT_EQ(Get(server.Url("/p/x")).body, "a");
    EXPECT_EQ(Get(server.Url("/p/q/r?s=1")).body, "b");
    const std::string host = server.HostPort();
    EXPECT_EQ(Get(server.Url("/list")).body, "at http://" + host + "/p and " + host + host);
    for (const char* path : { "/", "/secret.html", "/pages/a.html", "/list/", "/p" })
        EXPECT_EQ(Get(server.Url(path)).status, 404) << path;

    const struct {
        const char* line;
        const char* why;
    } refused[] = {
        { "/x", "no file" },
        { "/x pages/a.html extra", "a third word" },
        { "x pages/a.html", "a relative path" },
        { "/a/../secret pages/a.html", "a dot segment" },
        { "/a?b=1 pages/a.html", "a query" },
        { "/x ../site/secret.html", "a file outside the folder" },
        { "/x /etc/hostname.txt", "an absolute file" },
        { "/x site.cfg", "a kind of file the site does not serve" },
        { "/x pages/missing.html", "a missing file" },
        { "/x pictures/none.png", "a missing picture" },
    };
    for (const auto& r : refused) {
        std::ofstream(content / "site.txt", std::ios::trunc) << "/p/* pages/a.html\n" << r.line << "\n";
        zqtest::PortalSite bad;
        error.clear();
        EXPECT_FALSE(bad.Load(content, m_home.Path() / "pictures", error)) << r.why;
        EXPECT_NE(error.find("site.txt:2:"), std::string::npos) << r.why << ": " << error;
    }
}

} // namespace
