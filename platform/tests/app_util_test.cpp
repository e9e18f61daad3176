#include "platform/app_util.h"

#include "os/base/process.h"
#include "testing/test_support.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(AppUtil, StrToIntAuto)
{
    const struct {
        std::u16string_view text;
        int32_t value;
    } cases[] = {
        { u"0x1A", 26 },
        { u"123", 123 },
        { u"-5", -5 },
        { u"abc", 0 },
        { u"", 0 },
        { u"010", 10 },
        { u"0X10", 16 },
        { u"0xFFFFFFFF", -1 },
        { u"-0x10", -16 },
        { u"  42", 42 },
        { u"12abc", 12 },
        { u"0x", 0 },
        { u"0xg", 0 },
        { u"+7", 7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntAuto(c.text), c.value) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(StrToIntAuto16(u"70000"), 4464);
    EXPECT_EQ(StrToIntAuto16(u"-1"), 65535);
    EXPECT_EQ(StrToIntAuto16(u"0x1A"), 26);
}

TEST(AppUtil, StrToBoolAndIntToString)
{
    const struct {
        std::u16string_view text;
        bool value;
    } cases[] = {
        { u" \tFalse\r\n", false },
        { u"0", false },
        { u"FALSE", false },
        { u"true", true },
        { u"1", true },
        { u"no", true },
        { u"", true },
        { u"  \t ", true },
        { u"0 0", true },
        { u"00", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToBool(c.text), c.value) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(IntToString(-12), u"-12");
    EXPECT_EQ(IntToString(0), u"0");
    EXPECT_EQ(IntToString(INT_MIN), u"-2147483648");
}

TEST(AppUtil, CountryCodeOfALocaleWithoutOne)
{
    const zqtest::ScopedEnv locale("LC_ALL", "C");
    EXPECT_EQ(GetCountryCode(false), 0);
}

class AppUtilFiles : public testing::Test {
protected:
    zqtest::TempHome m_home;
    fs::path m_root { m_home.Path() };

    void MakeFile(const fs::path& path, size_t size)
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(size, 'x');
    }
};

TEST_F(AppUtilFiles, FileSizeByName)
{
    MakeFile(m_root / "b.dat", 20);
    MakeFile(m_root / "a.dat", 1234);
    MakeFile(m_root / "[x].log", 5);
    EXPECT_EQ(GetFileSizeByName((m_root / "b.dat").u16string()), 20u);
    EXPECT_EQ(GetFileSizeByName((m_root / "*.dat").u16string()), 1234u) << "the first match";
    EXPECT_EQ(GetFileSizeByName((m_root / "?.dat").u16string()), 1234u);
    EXPECT_EQ(GetFileSizeByName((m_root / "[x].log").u16string()), 5u) << "brackets are no wildcard";
    EXPECT_EQ(GetFileSizeByName((m_root / "*.none").u16string()), 0u);
    EXPECT_EQ(GetFileSizeByName(u""), 0u);
}

TEST_F(AppUtilFiles, EnsureDirectory)
{
    const fs::path deep = m_root / "one/two/three";
    EXPECT_TRUE(EnsureDirectory(deep.u16string()));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(EnsureDirectory(m_root.u16string())) << "an existing directory";

    const struct {
        std::u16string path;
        bool result;
    } cases[] = {
        { (m_root / "t1").u16string() + u"/", true },
        { (m_root / "t2").u16string() + u"  ", true },
        { u" " + (m_root / "t3/x/../y").u16string() + u"/ ", true },
        { u"relative/path", false },
        { u"//host/share/folder", false },
        { u"", false },
        { (m_root / "file.txt/below").u16string(), false },
    };
    MakeFile(m_root / "file.txt", 1);
    for (const auto& c : cases)
        EXPECT_EQ(EnsureDirectory(c.path), c.result) << fs::path(c.path);
    EXPECT_TRUE(fs::is_directory(m_root / "t1"));
    EXPECT_TRUE(fs::is_directory(m_root / "t2"));
    EXPECT_TRUE(fs::is_directory(m_root / "t3/y"));
    EXPECT_FALSE(fs::exists(m_root / "t3/x"));
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(AppUtilFiles, EnsureDirectoryRacingThreadsAllSucceed)
{
    const std::u16string path = (m_root / "a/b/c/d/e/f/g/h").u16string();
    for (int round = 0; round < 5; ++round) {
        const std::u16string target = path + u"/" + char16_t(u'0' + round);
        std::vector<std::thread> threads;
        std::atomic<int> failures { 0 };
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&] {
                if (!EnsureDirectory(target))
                    ++failures;
            });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0);
    }
}

TEST(AppUtil, ModulePath)
{
    const std::u16string program = os::ProgramPath().u16string();
    const std::u16string folder = os::ProgramFolder().u16string();
    EXPECT_EQ(GetModulePath(), program);
    EXPECT_EQ(GetModulePath(nullptr, u"sound"), folder + u"/sound");
    EXPECT_EQ(GetModulePath(nullptr, u"sound\\click.mp3"), folder + u"/sound/click.mp3");
    // Any address inside a module names it: this test is linked into the program, the C
    // library is a shared one.
    EXPECT_EQ(GetModulePath(reinterpret_cast<const void*>(&StrToIntAuto)), program);
    const std::filesystem::path libc = GetModulePath(reinterpret_cast<const void*>(&gnu_get_libc_version));
    EXPECT_TRUE(libc.is_absolute()) << libc;
    EXPECT_EQ(libc.filename().string().rfind("libc", 0), 0u) << libc;
}

TEST(AppUtil, ErrorTexts)
{
    const std::u16string noFile = GetSystemErrorText(ENOENT);
    EXPECT_FALSE(noFile.empty());
    EXPECT_TRUE(GetSystemErrorText(2150).empty()) << "a code the system does not know";
    EXPECT_TRUE(GetSystemErrorText(0xFFFFFFFF).empty());
    errno = ENOENT;
    EXPECT_EQ(GetLastErrorText(), noFile);
}

TEST(AppUtil, RegistryValues)
{
    zqtest::TempHome home;
    using os::RegistryRoot;
    using os::RegistryType;
    const char16_t* key = u"Software\\Zelvo\\ZelvoQuil";
    const int32_t rect[4] = { 1, 2, 3, 4 };
    ASSERT_TRUE(RegWriteValue(RegistryRoot::CurrentUser, key, u"NoteWindowPos", rect, RegistryType::Binary, 16));
    const uint32_t dword = 9;
    ASSERT_TRUE(RegWriteValue(RegistryRoot::CurrentUser, key, u"Count", &dword, RegistryType::Dword, 4));

    int32_t read[4] = {};
    EXPECT_TRUE(RegReadValue(RegistryRoot::CurrentUser, key, u"notewindowpos", read, RegistryType::Binary, 16));
    EXPECT_EQ(read[3], 4);
    EXPECT_FALSE(RegReadValue(RegistryRoot::CurrentUser, key, u"NoteWindowPos", read, RegistryType::Binary, 15))
        << "a value larger than the buffer";
    char16_t text[16];
    EXPECT_FALSE(RegReadValue(RegistryRoot::CurrentUser, key, u"Count", text, RegistryType::String, sizeof text))
        << "a DWORD read as a string";
    EXPECT_FALSE(RegReadValue(RegistryRoot::CurrentUser, key, u"Missing", text, RegistryType::String, sizeof text));
    EXPECT_FALSE(RegReadValue(RegistryRoot::CurrentUser, nullptr, u"Count", text, RegistryType::Dword, 4));
    EXPECT_FALSE(RegReadValue(RegistryRoot::CurrentUser, key, nullptr, text, RegistryType::Dword, 4));
    EXPECT_FALSE(RegReadValue(RegistryRoot::LocalMachine, key, u"Count", text, RegistryType::Dword, 4));
    uint32_t back = 0;
    EXPECT_TRUE(RegReadValue(RegistryRoot::CurrentUser, key, u"COUNT", &back, RegistryType::Dword, 4));
    EXPECT_EQ(back, 9u);
}

} // namespace
