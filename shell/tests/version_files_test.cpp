#include "client/region_table.h"
#include "os/http/http_text.h"
#include "os/registry/registry.h"
#include "os/shell/launch.h"
#include "os/shell/message_box.h"
#include "os/text/encoding.h"
#include "platform/install_locations.h"
#include "platform/system_info.h"
#include "shell/registry_functions.h"
#include "shell/version_files.h"
#include "shell/web_launcher.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

// The program these tests run in is version 1.0.0.9.
ZQ_FILE_VERSION(1, 0, 0, 9);

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + body;
}

// The platform host is a loopback server; every program start and system box is recorded.
// The user's browser is a script of ours, or there is none at all (nor a desktop opener on
// the PATH): set before the server's threads start, and put back after they end.
class VersionFiles : public testing::Test {
protected:
    enum class Browser { Ours, None };
    explicit VersionFiles(Browser browser = Browser::Ours)
        : m_browserKind(browser)
    {
    }

    void SetUp() override
    {
        CRZRegionInfo& home = CRZRegionTable::GetInstance().GetHomeRegionInfo();
        m_previousBase = home.m_platformBaseUrl;
        home.m_platformBaseUrl = os::Utf8ToUtf16(m_server.Url(""));
        m_previousHook = os::SetSpawnHook([this](const Words& words, uint32_t*) {
            m_started.push_back(words);
            return true;
        });
        m_previousBox = os::SetMessageBoxHandler([this](const os::MessageBoxRequest& request) {
            m_boxes.push_back(request);
            return m_answer;
        });
        if (m_browserKind == Browser::None) {
            EXPECT_NE(CRZWebLauncher::GetInstance().Init(), 0);
            return;
        }
        std::ofstream(m_browser) << "#!/bin/sh\n";
        fs::permissions(m_browser, fs::perms::owner_all);
        ASSERT_EQ(CRZWebLauncher::GetInstance().Init(), 0);
    }
    void TearDown() override
    {
        CRZRegionTable::GetInstance().GetHomeRegionInfo().m_platformBaseUrl = m_previousBase;
        os::SetSpawnHook(m_previousHook);
        os::SetMessageBoxHandler(m_previousBox);
    }

    std::string Url(const char16_t* path) const { return os::Utf16ToUtf8(PlatformUrl(path)); }

    const Browser m_browserKind;
    zqtest::TempHome m_home;
    const std::string m_browser { (m_home.Path() / "browser").string() };
    const zqtest::ScopedEnv m_browserSetting { "BROWSER",
        m_browserKind == Browser::Ours ? std::optional(m_browser) : std::nullopt };
    const std::optional<zqtest::ScopedEnv> m_path { m_browserKind == Browser::None
            ? std::optional<zqtest::ScopedEnv>(std::in_place, "PATH", m_home.Path().string())
            : std::nullopt };
    zqtest::HttpServer m_server;
    std::vector<Words> m_started;
    std::vector<os::MessageBoxRequest> m_boxes;
    int m_answer { os::kMessageBoxOk };
    std::u16string m_previousBase;
    os::SpawnHook m_previousHook;
    os::MessageBoxHandler m_previousBox;
};

TEST_F(VersionFiles, TheClientIsOutOfDateOnlyWhenTheFileNamesANewerVersion)
{
    ASSERT_EQ(GetModuleVersion64(nullptr), MakeFileVersion(1, 0, 0, 9));
    struct Case {
        int status;
        std::string body;
        bool upToDate;
    } const cases[] = {
        { 200, Xml("<ZelvoQuil Version=\"1.0.0.10\" PatchData=\"x\"/>"), false },
        { 200, Xml("<ZelvoQuil Version=\"0x1.0.0.0xA\"/>"), false },
        { 200, Xml("<ZelvoQuil Version=\"1.0.0.9\"/>"), true },
        { 200, Xml("<ZelvoQuil Version=\"0.9.65535.65535\"/>"), true },
        { 200, Xml("<ZelvoQuil Version=\"2.0.0\"/>"), true }, // not four parts: reads as 0
        { 200, Xml("<ZelvoQuil/>"), true },
        { 200, "<<not xml", true },
        { 404, Xml("<ZelvoQuil Version=\"9.0.0.0\"/>"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        m_server.Route("/zelvoquil/install/version.xml", zqtest::HttpReply { c.status, {}, c.body });
        EXPECT_EQ(IsClientUpToDate(), c.upToDate);
    }
    EXPECT_TRUE(m_started.empty());
}

TEST_F(VersionFiles, APatchOpensTheDownloadPageAndRunsNothingDownloaded)
{
    m_server.Route("/zelvoquil/install/version.xml",
        zqtest::HttpReply { 200, {}, Xml("<ZelvoQuil Version=\"1.0.0.10\" PatchData=\"run-me.exe\"/>") });
    EXPECT_EQ(StartPatch(), 1);
    EXPECT_EQ(m_started, (std::vector<Words> { { m_browser, Url(kClientDownloadPath) } }));
    EXPECT_TRUE(m_server.Requests().empty()) << "the patch data is not even read";
}

class VersionFilesWithoutBrowser : public VersionFiles {
protected:
    VersionFilesWithoutBrowser()
        : VersionFiles(Browser::None)
    {
    }
};

TEST_F(VersionFilesWithoutBrowser, APatchOpensNothing)
{
    m_server.Route("/zelvoquil/install/version.xml",
        zqtest::HttpReply { 200, {}, Xml("<ZelvoQuil Version=\"1.0.0.10\" PatchData=\"run-me.exe\"/>") });
    EXPECT_EQ(StartPatch(), 0);
    EXPECT_TRUE(m_started.empty());
}

TEST_F(VersionFiles, WithoutTheGameManagerTheUserIsOfferedItsGuide)
{
    struct Case {
        const char* what;
        bool installed;
        int answer;
        bool guideOpened;
    } const cases[] = {
        { "installed", true, os::kMessageBoxOk, false },
        { "missing, OK", false, os::kMessageBoxOk, true },
        { "missing, Cancel", false, os::kMessageBoxCancel, false },
    };
    std::u16string shared;
    ASSERT_TRUE(GetSharedFolder(shared, true));
    const fs::path manager = fs::path(os::Utf16ToUtf8(shared)) / "QRT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(manager);
        if (c.installed) {
            fs::create_directories(manager);
            std::ofstream(manager / "QRT.exe") << "x";
        }
        m_boxes.clear();
        m_started.clear();
        m_answer = c.answer;
        EXPECT_EQ(CheckQRTInstalled(), c.installed ? 1 : 0);
        if (c.installed) {
            EXPECT_TRUE(m_boxes.empty());
        } else {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].caption, u"젤보 퀼");
            EXPECT_EQ(m_boxes[0].text,
                u"Zelvo Game Manager가 설치되지 않았습니다.\n설치 후 다시 실행해 주세요.\n\n확인을 누르시면, 설치 "
                u"페이지로 이동합니다.");
            EXPECT_EQ(m_boxes[0].buttons, os::MessageBoxButtons::OkCancel);
            EXPECT_EQ(m_boxes[0].owner, 0u);
        }
        const std::string guide = os::Utf16ToUtf8(os::PercentEncode(PlatformUrl(kGameManagerGuidePath)));
        if (c.guideOpened)
            EXPECT_EQ(m_started,
                (std::vector<Words> { { m_browser,
                    m_server.Url("/zelvoquil/html/quilpopup.html?width==488&&height==430&&target==") + guide
                        + "&&scroll==no" } }));
        else
            EXPECT_TRUE(m_started.empty());
    }
}

TEST_F(VersionFiles, ThePrecheckRemovesOnlyTheLeftoverBesideUs)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_home.Path());
    std::u16string shared;
    ASSERT_TRUE(GetSharedFolder(shared, true));
    struct Case {
        const char* items;
        bool removed;
    } const cases[] = {
        { "<CheckItem id=\"local_rzconew_dll_remove\" value=\" TRUE \"/>", true },
        { "<CheckItem id=\"local_rzconew_dll_remove\" value=\"0\"/>"
          "<CheckItem id=\"local_rzconew_dll_remove\" value=\"true\"/>",
            false }, // the first item of an id decides
        { "<CheckItem id=\"local_rzconew_dll_remove\" value=\"\"/>", false },
        { "<CheckItem id=\"win2k_apphelp_dll_remove\" value=\"true\"/>", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        m_server.Route("/zelvoquil/precheck.xml",
            zqtest::HttpReply { 200, {}, Xml(std::string("<ZelvoQuil>") + c.items + "</ZelvoQuil>") });
        std::ofstream("rzconew.dll") << "old core";
        const char16_t value[] = u"zelvoquil";
        ASSERT_EQ(RegWriteTyped(os::RegistryRoot::CurrentUser, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                      u"ConMsg", os::RegistryType::String, value, sizeof value),
            1);
        EXPECT_EQ(RunPrecheck(), 1);
        EXPECT_EQ(fs::exists("rzconew.dll"), !c.removed);
        uint32_t size = 0;
        EXPECT_FALSE(
            os::RegistryStore(os::RegistryRoot::CurrentUser)
                .QueryValue(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", u"ConMsg", nullptr, nullptr, &size));
    }
    // A folder of that name is not a leftover.
    fs::remove("rzconew.dll");
    fs::create_directory("rzconew.dll");
    EXPECT_EQ(RunPrecheck(), 1);
    EXPECT_TRUE(fs::is_directory("rzconew.dll"));
    fs::current_path(previous);
}

TEST_F(VersionFiles, AgeLimitsComeFromTheFirstEntryOfTheGame)
{
    m_server.Route("/zelvoquil/gameinfo.xml",
        zqtest::HttpReply { 200, {},
            Xml("<ZelvoQuil><gameinfo gamecode=\"65539\" agelimit=\"0x12\"/><gameinfo gamecode=\"65540\" "
                "agelimit=\"\"/>"
                "<gameinfo gamecode=\"65541\" agelimit=\"15\"/><gameinfo gamecode=\"65541\" agelimit=\"19\"/>"
                "<gameinfo gamecode=\"4294901761\" agelimit=\"12\"/></ZelvoQuil>") });
    const std::pair<uint32_t, int32_t> cases[]
        = { { 65539, 18 }, { 65540, 0 }, { 65541, 15 }, { 65542, 0 }, { 0xFFFF0001u, 12 } };
    for (const auto& [code, limit] : cases)
        EXPECT_EQ(GetGameAgeLimit(code), limit) << code;
    m_server.Route("/zelvoquil/gameinfo.xml", zqtest::HttpReply { 500, {}, "" });
    EXPECT_EQ(GetGameAgeLimit(65539), 0);
}

} // namespace
