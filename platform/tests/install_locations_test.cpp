#include "platform/install_locations.h"

#include "platform/app_util.h"
#include "platform/xml_http.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include "os/text/encoding.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

std::u16string U16(const std::string& text)
{
    return os::Utf8ToUtf16(text);
}

TEST(InstallLocations, ParseVersion64)
{
    struct Case {
        const char16_t* text;
        uint64_t version;
    };
    const Case cases[] = {
        { u"1.2.3.4", 0x0001'0002'0003'0004ull },
        { u"1..2.3.4", 0x0001'0002'0003'0004ull },
        { u".1.2.3.4.", 0x0001'0002'0003'0004ull },
        { u"1.2.3", 0 },
        { u"1.2.3.4.5", 0 },
        { u"1.x.0.0", 0x0001'0000'0000'0000ull },
        { u"0x10.0.0.0", 0x0010'0000'0000'0000ull },
        { u"70000.0.0.0", 0x1170'0000'0000'0000ull },
        { u"", 0 },
        { nullptr, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseVersion64(c.text), c.version) << (c.text ? os::Utf16ToUtf8(c.text) : "null");
}

TEST(InstallLocations, SharedFoldersFollowTheRegistry)
{
    zqtest::TempHome home;
    const std::u16string data = U16((home.Path() / "data").string());

    std::u16string folder;
    ASSERT_TRUE(GetSharedFolder(folder, false));
    EXPECT_EQ(folder, data + u"/Zelvo");
    ASSERT_TRUE(GetSharedCommonFolder(folder, true));
    EXPECT_EQ(folder, data + u"/Zelvo/Common");
    EXPECT_TRUE(std::filesystem::is_directory(os::Utf16ToUtf8(folder)));
    ASSERT_TRUE(GetQRTFolder(folder, false));
    EXPECT_EQ(folder, data + u"/Zelvo/QRT");

    const std::u16string named = U16((home.Path() / "elsewhere").string());
    ASSERT_TRUE(RegWriteValue(os::RegistryRoot::LocalMachine, u"SOFTWARE\\Zelvo\\Shared", u"", named.c_str(),
        os::RegistryType::String, static_cast<uint32_t>((named.size() + 1) * 2)));
    ASSERT_TRUE(GetSharedFolder(folder, false));
    EXPECT_EQ(folder, named);
    ASSERT_TRUE(GetSharedCommonFolder(folder, false));
    EXPECT_EQ(folder, named + u"/Common");

    EXPECT_FALSE(IsQRTInstalled());
    std::filesystem::create_directories(home.Path() / "elsewhere/QRT");
    std::ofstream(home.Path() / "elsewhere/QRT/QRT.exe") << "x";
    EXPECT_TRUE(IsQRTInstalled());
}

TEST(InstallLocations, UninstallEntryNeedsTheUninstallerBesideTheProgram)
{
    zqtest::TempHome home;
    RegisterUninstallEntry();
    char16_t text[260] = {};
    EXPECT_FALSE(
        RegReadValue(os::RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\젤보퀼",
            u"DisplayName", text, os::RegistryType::String, sizeof(text)));
}

class XmlValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.Route("/games.xml", zqtest::HttpReply { 200, {}, R"(<root ver="9.8.7.6">
  <list>
    <game name="a" code="1" url="first"/>
    <game name="b" code="2" url="second"/>
    <game name="c" code="2" url="third"/>
    <empty url=""/>
  </list>
</root>)" });
        ASSERT_TRUE(m_document.Request(U16(m_server.Url("/games.xml")).c_str()));
    }

    std::u16string Find(const char16_t* path, const char16_t* name, const char16_t* filterName = nullptr,
        const char16_t* filterValue = nullptr)
    {
        std::u16string value;
        FindXmlValue(value, m_document, path, name, u"default", filterName, filterValue);
        return value;
    }

    zqtest::HttpServer m_server;
    CSXmlHttp m_document;
};

TEST_F(XmlValues, PathsFiltersAndDefaults)
{
    EXPECT_EQ(Find(u"root", u"ver"), u"9.8.7.6");
    EXPECT_EQ(Find(u"/root/", u"ver"), u"9.8.7.6");
    EXPECT_EQ(Find(u"root/list/game", u"url"), u"first");
    // The filter picks the first matching sibling, not the first of that name.
    EXPECT_EQ(Find(u"root/list/game", u"url", u"code", u"2"), u"second");
    EXPECT_EQ(Find(u"root/list/game", u"url", u"name", u"c"), u"third");
    EXPECT_EQ(Find(u"root/list/game", u"url", u"code", u"3"), u"default");
    EXPECT_EQ(Find(u"root", u"ver", u"ver", u"other"), u"default");
    EXPECT_EQ(Find(u"a/b/c", u"url"), u"default");
    EXPECT_EQ(Find(u"root/list/empty", u"url"), u"default") << "an empty attribute gives the default";
    EXPECT_EQ(Find(u"root/missing/game", u"url"), u"default");
    EXPECT_EQ(Find(u"", u"ver"), u"default");
    EXPECT_EQ(Find(u"root/list/game", u"GAME"), u"default") << "names compare with case";
}

TEST_F(XmlValues, VersionsFromUrls)
{
    EXPECT_EQ(ReadVersionFromUrl(U16(m_server.Url("/games.xml")).c_str(), u"root", u"ver"), 0x0009'0008'0007'0006ull);
    EXPECT_EQ(ReadVersionFromUrl(U16(m_server.Url("/missing.xml")).c_str(), u"root", u"ver"), 0u);
}

} // namespace
