#include "client/region_table.h"
#include "os/base/atomic_file.h"
#include "os/shell/message_box.h"
#include "os/text/encoding.h"
#include "shell/app_utilities.h"
#include "shell/url_table.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(std::string_view text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::u16string U16(std::string_view text)
{
    return os::Utf8ToUtf16(std::string(text));
}

// Every system box is recorded and answered at once.
class UrlTable : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = os::SetMessageBoxHandler([this](const os::MessageBoxRequest& request) {
            m_boxes.push_back(request);
            return os::kMessageBoxOk;
        });
    }
    void TearDown() override { os::SetMessageBoxHandler(m_previous); }

    std::filesystem::path CacheFile() const { return os::Utf16ToUtf8(GetUserDataPath(u"quilinfo.dat")); }

    zqtest::TempHome m_home;
    CRZUrlTable m_table;
    std::vector<os::MessageBoxRequest> m_boxes;
    os::MessageBoxHandler m_previous;
};

TEST_F(UrlTable, AttributesConvertAsTheFileDescribesThem)
{
    ASSERT_EQ(m_table.Parse(Bytes(R"(<?xml version="1.0" encoding="utf-8"?>
<anything>
  <UrlInfo id="hex" url="http://a/%s?x=1&amp;y=2" title="제목" width="0x1F4" height="abc" scroll=" FALSE "/>
  <UrlInfo id="no" width="-7" height="480" scroll="no"/>
  <UrlInfo id="zero" scroll="0"/>
  <UrlInfo id="dup" url="first"/>
  <UrlInfo id="dup" url="second"/>
  <Section><UrlInfo id="nested" url="deep"/></Section>
  <Other id="other"/>
  <TextInfo id="t" title="T" text="a&lt;b"/>
</anything>)")),
        1);
    struct Case {
        const char16_t* id;
        const char* url;
        const char* title;
        int32_t width;
        int32_t height;
        bool scroll;
    } const cases[] = {
        { u"hex", "http://a/%s?x=1&y=2", "제목", 500, 0, false },
        { u"no", "", "", -7, 480, true }, // missing texts are empty, "no" is not false
        { u"zero", "", "", 0, 0, false },
        { u"dup", "second", "", 0, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.id));
        const auto info = m_table.GetUrlInfo(c.id);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->id, c.id);
        EXPECT_EQ(info->url, U16(c.url));
        EXPECT_EQ(info->title, U16(c.title));
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        EXPECT_EQ(info->scroll, c.scroll);
    }
    const auto text = m_table.GetTextInfo(u"t");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->title, u"T");
    EXPECT_EQ(text->text, u"a<b");
    EXPECT_TRUE(m_boxes.empty());

    // Only the root's own children count; other element names are skipped.
    EXPECT_FALSE(m_table.GetUrlInfo(u"nested"));
    EXPECT_FALSE(m_table.GetUrlInfo(u"other"));
    EXPECT_EQ(m_boxes.size(), 2u);
}

TEST_F(UrlTable, TextWithoutARootParsesToNothing)
{
    EXPECT_EQ(m_table.Parse({}), 0);
    EXPECT_EQ(m_table.Parse(Bytes("")), 0);
    EXPECT_EQ(m_table.Parse(Bytes("not xml at all")), 0);
    // Without a declaration the text is in the ANSI code page (CP949): 0xC7 0xD1 is 한.
    ASSERT_EQ(m_table.Parse(Bytes("<r><UrlInfo id=\"\xC7\xD1\" url=\"u\"/></r>")), 1);
    EXPECT_TRUE(m_table.GetUrlInfo(u"한"));
}

TEST_F(UrlTable, AMissingIdShowsTheErrorBoxAndIdsAreCaseSensitive)
{
    m_table.AddUrlInfo(u"Register", u"http://r/", u"회원등록", 0, 0, true);
    EXPECT_TRUE(m_table.GetUrlInfo(u"Register"));
    EXPECT_FALSE(m_table.GetUrlInfo(u"register"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].owner, 0u);
    EXPECT_EQ(m_boxes[0].caption, u"ZelvoQuil");
    EXPECT_EQ(m_boxes[0].icon, os::MessageBoxIcon::Error);
    EXPECT_EQ(m_boxes[0].text,
        u"기본 리소스 데이터 register 엑세스에 실패하였습니다. \n 자세한 내용은 고객센터에 문의하세요.");

    EXPECT_FALSE(m_table.GetTextInfo(u"Register")); // the two maps are apart
    ASSERT_EQ(m_boxes.size(), 2u);

    // The box text holds at most 127 characters.
    EXPECT_FALSE(m_table.GetUrlInfo(std::u16string(300, u'x')));
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[2].text.size(), 127u);
}

TEST_F(UrlTable, AHeldEntryKeepsItsValuesWhenReplaced)
{
    m_table.AddUrlInfo(u"a", u"old", u"", 1, 2, false);
    const auto held = m_table.GetUrlInfo(u"a");
    m_table.AddUrlInfo(RZUrlInfo { u"a", u"new", u"", 3, 4, true });
    m_table.AddTextInfo(u"a", u"t", u"x");
    EXPECT_EQ(held->url, u"old");
    EXPECT_EQ(held->width, 1);
    EXPECT_EQ(m_table.GetUrlInfo(u"a")->url, u"new");
    EXPECT_EQ(m_table.GetTextInfo(u"a")->text, u"x");
}

TEST_F(UrlTable, TheBuiltInTableHasEveryPageOnTheConfiguredHosts)
{
    {
        const zqtest::ScopedEnv web("ZQ_WEB_URL", "https://web.test:8443/ignored");
        const zqtest::ScopedEnv help("ZQ_HELP_URL", "help.test");
        // Cannot reach the XML: the default is used.
        const zqtest::ScopedEnv guild("ZQ_GUILD_URL", "http://bad\"host/");
        ASSERT_EQ(m_table.Parse([] {
            auto bytes = CRZUrlTable::BuiltInTable();
            bytes.push_back(0);
            return bytes;
        }()),
            1);
    }

    std::string platform = os::Utf16ToUtf8(CRZRegionTable::GetInstance().GetPlatformBaseUrl());
    platform.erase(0, platform.find("://") + 3);
    struct Case {
        const char16_t* id;
        std::string url;
        const char* title;
        int32_t width;
        int32_t height;
        bool scroll;
    } const cases[] = {
        { u"messenger_version", "http://" + platform + "/Messenger/version_quil.xml", "메신저 버전", 0, 0, true },
        { u"popup",
            "http://" + platform + "/zelvoquil/html/quilpopup.html?width==%d&&height==%d&&target==%s&&scroll==%s",
            "팝업", 0, 0, true },
        { u"qrt_install_guide", "http://" + platform + "/qrt/html/pop_qrt_guide.html", "QRT 설치", 488, 430, false },
        { u"guild_home", "http://guild.zelvo.invalid", "길드 홈페이지", 0, 0, true },
        { u"quilhelp", "http://help.test/help/page/zv.aspx?url=faq/faq&n4FAQBoardSN=17", "퀼 도움말", 0, 0, true },
        { u"Register", "http://web.test:8443/register/1/", "회원등록", 0, 0, true },
        { u"SearchPass", "https://web.test:8443/zv/Page/GzvPopupSecure.aspx?URL=Login/SearchPass", "패스워드 찾기", 500,
            580, false },
        { u"guild_userinfo",
            "http://guild.zelvo.invalid/Guild/Page/Gzv.aspx?URL=popup/guild_profile&maskGameCode_User=%u"
            "&oidUser_User=%u&maskGameCode_Group=%u&oidUser_Group=%u&strNameInGroup=%s&maskGameCode=%d",
            "길드원 정보 보기", 390, 540, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.id));
        const auto info = m_table.GetUrlInfo(c.id);
        ASSERT_TRUE(info);
        EXPECT_EQ(os::Utf16ToUtf8(info->url), c.url);
        EXPECT_EQ(info->title, U16(c.title));
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        EXPECT_EQ(info->scroll, c.scroll);
    }
    for (const char16_t* id : { u"quil_version", u"patchdata", u"precheck", u"noticepanel", u"gameinfo", u"zelvo",
             u"SearchID", u"ChangeMyInfo", u"Penalty", u"MainHome", u"zelvo_userinfo" })
        EXPECT_TRUE(m_table.GetUrlInfo(id)) << os::Utf16ToUtf8(id);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(UrlTable, ADownloadReplacesRowsWholeAndIsCachedAsReceived)
{
    zqtest::HttpServer server;
    const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<info><UrlInfo id=\"Register\" "
                             "url=\"http://new/r\"/><UrlInfo id=\"added\" url=\"http://new/a\" title=\"새\"/></info>";
    server.Route("/zelvoquil/quilinfo.xml", zqtest::HttpReply { 200, {}, body });
    std::vector<uint8_t> stale = Bytes("<old/>");
    ASSERT_TRUE(os::WriteFileAtomically(CacheFile(), stale.data(), stale.size()));

    EXPECT_EQ(m_table.Load(U16(server.Url("/zelvoquil/quilinfo.xml"))), 1);
    const auto registerPage = m_table.GetUrlInfo(u"Register");
    ASSERT_TRUE(registerPage);
    EXPECT_EQ(registerPage->url, u"http://new/r");
    EXPECT_EQ(registerPage->title, u"");
    EXPECT_EQ(registerPage->width, 0);
    EXPECT_EQ(registerPage->scroll, true);
    EXPECT_EQ(m_table.GetUrlInfo(u"added")->title, u"새");
    EXPECT_TRUE(m_table.GetUrlInfo(u"SearchID")); // built-in rows stay
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");

    std::vector<uint8_t> cached;
    ASSERT_TRUE(os::ReadWholeFile(CacheFile(), cached));
    EXPECT_EQ(std::string(cached.begin(), cached.end()), body) << "no header, no terminator";
    EXPECT_EQ(std::filesystem::status(CacheFile()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(UrlTable, FailedDownloadsFallBackToTheCacheThenToTheBuiltInTable)
{
    zqtest::HttpServer server;
    server.Route("/missing", zqtest::HttpReply { 404, {}, "<info><UrlInfo id=\"Register\" url=\"404\"/></info>" });
    server.Route("/empty", zqtest::HttpReply { 200, {}, "" });
    const std::u16string missing = U16(server.Url("/missing"));

    // No cache: only the built-in table.
    EXPECT_EQ(m_table.Load(missing), 0);
    EXPECT_NE(m_table.GetUrlInfo(u"Register")->url, u"404");
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));

    // A cache is read when the status is not 200, the body is empty or nobody answers.
    const std::vector<uint8_t> cache = Bytes("<info><UrlInfo id=\"Register\" url=\"cached\"/></info>");
    ASSERT_TRUE(os::WriteFileAtomically(CacheFile(), cache.data(), cache.size() - 1));
    for (const std::u16string& url : { missing, U16(server.Url("/empty")), std::u16string(u"http://127.0.0.1:1/x") }) {
        SCOPED_TRACE(os::Utf16ToUtf8(url));
        CRZUrlTable table;
        EXPECT_EQ(table.Load(url), 1);
        EXPECT_EQ(table.GetUrlInfo(u"Register")->url, u"cached");
        EXPECT_TRUE(table.GetUrlInfo(u"popup"));
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(UrlTable, AnOversizedFileIsNeitherTakenNorCachedNorRead)
{
    const auto file = [](const char* url, size_t size) {
        std::string text = std::string("<info><UrlInfo id=\"Register\" url=\"") + url + "\"/>";
        text.resize(size - 7, ' ');
        return text + "</info>";
    };
    zqtest::HttpServer server;
    server.Route("/largest", zqtest::HttpReply { 200, {}, file("largest", CRZUrlTable::kMaxFileBytes) });
    server.Route("/larger", zqtest::HttpReply { 200, {}, file("larger", CRZUrlTable::kMaxFileBytes + 1) });
    EXPECT_EQ(m_table.Load(U16(server.Url("/largest"))), 1);
    EXPECT_EQ(m_table.GetUrlInfo(u"Register")->url, u"largest");

    const std::string cached = file("cached", 100);
    ASSERT_TRUE(os::WriteFileAtomically(CacheFile(), cached.data(), cached.size()));
    CRZUrlTable table;
    EXPECT_EQ(table.Load(U16(server.Url("/larger"))), 1);
    EXPECT_EQ(table.GetUrlInfo(u"Register")->url, u"cached");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(os::ReadWholeFile(CacheFile(), bytes));
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == cached) << "the cache keeps the last usable file";

    // A cache beyond the cap, or something else in its place, is not read.
    const std::u16string missing = U16(server.Url("/missing"));
    const std::string large = file("large", CRZUrlTable::kMaxFileBytes + 1);
    ASSERT_TRUE(os::WriteFileAtomically(CacheFile(), large.data(), large.size()));
    EXPECT_EQ(CRZUrlTable().Load(missing), 0);
    std::filesystem::remove(CacheFile());
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(CacheFile(), [&] { EXPECT_EQ(CRZUrlTable().Load(missing), 0); }));
}

TEST_F(UrlTable, AnUnusableDownloadNeverReplacesTheLastGoodCopy)
{
    zqtest::HttpServer server;
    server.Route("/info", zqtest::HttpReply { 200, {}, "<<garbage" });
    const std::u16string url = U16(server.Url("/info"));

    // No copy yet: the built-in rows, and nothing cached.
    EXPECT_EQ(m_table.Load(url), 0);
    EXPECT_TRUE(m_table.GetUrlInfo(u"Register"));
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));

    // A good copy is read instead, and stays as it was.
    const std::string good = "<info><UrlInfo id=\"Register\" url=\"cached\"/></info>";
    ASSERT_TRUE(os::WriteFileAtomically(CacheFile(), good.data(), good.size()));
    CRZUrlTable table;
    EXPECT_EQ(table.Load(url), 1);
    EXPECT_EQ(table.GetUrlInfo(u"Register")->url, u"cached");
    std::vector<uint8_t> cached;
    ASSERT_TRUE(os::ReadWholeFile(CacheFile(), cached));
    EXPECT_EQ(std::string(cached.begin(), cached.end()), good);
}

} // namespace
