#include "os/base/paths.h"
#include "os/text/encoding.h"
#include "platform/app_util.h"
#include "shell/registry_functions.h"
#include "shell/shortcuts.h"
#include "testing/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::u16string Text(const fs::path& path)
{
    return os::Utf8ToUtf16(path.string());
}

class Shortcuts : public testing::Test {
protected:
    zqtest::TempHome m_home;
};

TEST_F(Shortcuts, DesktopEntryStartsTheTargetWithQuotedArguments)
{
    const fs::path link = m_home.Path() / "menu" / "sub" / "젤보퀼";
    ASSERT_EQ(CreateShellShortcut(u"/opt/zq/bin/zelvo quil", Text(link).c_str(), u"젤보 메신저",
                  u"-domain:a%b \"two words\" $HOME", u"/opt/zq/icon.png", 3),
        1);
    const fs::path file = m_home.Path() / "menu" / "sub" / "젤보퀼.desktop";
    EXPECT_EQ(ReadText(file),
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.0\n"
        "Name=젤보퀼\n"
        "Comment=젤보 메신저\n"
        "Exec=\"/opt/zq/bin/zelvo quil\" -domain:a%%b \"two words\" \"\\\\$HOME\"\n"
        "Path=/opt/zq/bin\n"
        "Icon=/opt/zq/icon.png\n"
        "Terminal=false\n");
    struct stat st { };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(Shortcuts, ExtensionIsAddedOnceAndBadArgumentsFail)
{
    const fs::path upper = m_home.Path() / "Link.DESKTOP";
    ASSERT_EQ(CreateShellShortcut(u"/bin/true", Text(upper).c_str(), nullptr, nullptr, nullptr, 0), 1);
    EXPECT_TRUE(fs::exists(upper));
    EXPECT_FALSE(fs::exists(m_home.Path() / "Link.DESKTOP.desktop"));
    EXPECT_EQ(ReadText(upper),
        "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Link\nExec=/bin/true\nPath=/bin\nTerminal=false\n")
        << "no icon named for the executable itself";

    const std::u16string link = Text(m_home.Path() / "x");
    struct Case {
        const char16_t* target;
        const char16_t* link;
        const char16_t* description;
    } cases[] = {
        { nullptr, link.c_str(), nullptr },
        { u"/bin/true", nullptr, nullptr },
        { u"", link.c_str(), nullptr },
        { u"true", link.c_str(), nullptr }, // no folder to work in
        { u"/bin/true", link.c_str(), u"line\nExec=/bin/evil" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.target ? "target" : "no target"));
        EXPECT_EQ(CreateShellShortcut(c.target, c.link, c.description, nullptr, nullptr, 0), 0);
    }
    EXPECT_FALSE(fs::exists(m_home.Path() / "x.desktop"));
}

TEST_F(Shortcuts, FirstRunMakesLaunchersOnlyOnce)
{
    const fs::path desktop = os::UserFolderPath(os::UserFolder::Desktop) / "젤보퀼.desktop";
    const fs::path menu = os::UserFolderPath(os::UserFolder::CommonData) / "applications" / "Zelvo" / "젤보퀼.desktop";
    ASSERT_EQ(CreateFirstRunShortcuts(), 1);
    const std::string program = os::Utf16ToUtf8(GetModulePath());
    for (const fs::path& file : { desktop, menu }) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(file));
        EXPECT_NE(ReadText(file).find("Exec=" + program + "\n"), std::string::npos);
        fs::remove(file);
    }

    const uint8_t settings[8] = { 0x18 };
    ASSERT_EQ(RegWriteTyped(os::RegistryRoot::CurrentUser, u"Software\\Zelvo\\ZelvoQuil", u"LocalSetting",
                  os::RegistryType::Binary, settings, sizeof settings),
        1);
    EXPECT_EQ(CreateFirstRunShortcuts(), 1);
    EXPECT_FALSE(fs::exists(desktop));
    EXPECT_FALSE(fs::exists(menu));
}

} // namespace
