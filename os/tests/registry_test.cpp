#include "os/registry/registry.h"

#include "os/base/atomic_file.h"
#include "testing/test_support.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using os::RegistryRoot;
using os::RegistryStore;
using os::RegistryType;

constexpr std::u16string_view kKey = u"Software\\Zelvo\\ZelvoQuil";

class Registry : public testing::Test {
protected:
    zqtest::TempHome m_home;
    RegistryStore m_store { RegistryRoot::CurrentUser };
};

TEST_F(Registry, RootsLiveInSeparateFilesUnderTheHome)
{
    EXPECT_EQ(
        os::RegistryRootFile(RegistryRoot::CurrentUser), m_home.Path() / "config/zelvoquil/registry/current_user");
    EXPECT_EQ(
        os::RegistryRootFile(RegistryRoot::ClassesRoot), m_home.Path() / "config/zelvoquil/registry/classes_root");
    EXPECT_EQ(os::RegistryRootFile(RegistryRoot::LocalMachine), m_home.Path() / "machine/local_machine");
    os::SetMachineRegistryFolder(m_home.Path() / "elsewhere");
    EXPECT_EQ(os::RegistryRootFile(RegistryRoot::LocalMachine), m_home.Path() / "elsewhere/local_machine");
    os::SetMachineRegistryFolder({});

    const uint32_t one = 1;
    ASSERT_TRUE(m_store.SetValue(kKey, u"v", RegistryType::Dword, &one, 4));
    EXPECT_EQ(std::filesystem::status(m_store.File()).permissions(), std::filesystem::perms(0600));
    EXPECT_FALSE(RegistryStore(RegistryRoot::LocalMachine).KeyExists(kKey));
    EXPECT_FALSE(RegistryStore(RegistryRoot::ClassesRoot).KeyExists(kKey));
}

TEST_F(Registry, ValuesRoundTripWithTheirTypesAndSizes)
{
    const char16_t path[] = u"\"/usr/bin/zelvoquil\"";
    const uint32_t number = 0xA1B2C3D4;
    const int32_t rect[4] = { -10, 20, 300, -4000 };
    ASSERT_TRUE(m_store.SetValue(kKey, u"ZelvoQuil", RegistryType::String, path, sizeof path));
    ASSERT_TRUE(m_store.SetValue(kKey, u"Count", RegistryType::Dword, &number, 4));
    ASSERT_TRUE(m_store.SetValue(kKey, u"ChatWindowPos", RegistryType::Binary, rect, sizeof rect));
    ASSERT_TRUE(m_store.SetValue(kKey, u"", RegistryType::String, u"기본값", 8));
    ASSERT_TRUE(m_store.SetValue(kKey, u"Empty", RegistryType::Binary, nullptr, 0));

    RegistryStore again(RegistryRoot::CurrentUser); // nothing is cached between stores
    RegistryType type;
    char16_t text[64];
    uint32_t size = sizeof text;
    ASSERT_TRUE(again.QueryValue(kKey, u"ZelvoQuil", &type, text, &size));
    EXPECT_EQ(type, RegistryType::String);
    EXPECT_EQ(size, sizeof path) << "the stored size counts the terminator the writer gave";
    EXPECT_EQ(std::u16string(text), path);

    uint32_t readNumber = 0;
    size = 4;
    ASSERT_TRUE(again.QueryValue(kKey, u"Count", &type, &readNumber, &size));
    EXPECT_EQ(type, RegistryType::Dword);
    EXPECT_EQ(readNumber, number);

    int32_t readRect[4] = {};
    size = sizeof readRect;
    ASSERT_TRUE(again.QueryValue(kKey, u"ChatWindowPos", &type, readRect, &size));
    EXPECT_EQ(type, RegistryType::Binary);
    EXPECT_EQ(std::memcmp(readRect, rect, sizeof rect), 0);

    size = sizeof text;
    ASSERT_TRUE(again.QueryValue(kKey, u"", &type, text, &size));
    EXPECT_EQ(std::u16string(text, 3), u"기본값");
    size = 99;
    ASSERT_TRUE(again.QueryValue(kKey, u"Empty", &type, text, &size));
    EXPECT_EQ(size, 0u);

    // Replacing a value may change its type.
    ASSERT_TRUE(m_store.SetValue(kKey, u"count", RegistryType::Binary, "xy", 2));
    size = 4;
    ASSERT_TRUE(again.QueryValue(kKey, u"COUNT", &type, &readNumber, &size));
    EXPECT_EQ(type, RegistryType::Binary);
    EXPECT_EQ(size, 2u);
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    const uint32_t value = 7;
    ASSERT_TRUE(m_store.SetValue(u"SOFTWARE\\Zelvo\\ZelvoQuil", u"LocalSetting", RegistryType::Dword, &value, 4));
    EXPECT_TRUE(m_store.KeyExists(u"software\\zelvo\\zelvoquil"));
    EXPECT_TRUE(m_store.KeyExists(u"Software\\Zelvo")) << "parents exist as keys";
    EXPECT_TRUE(m_store.KeyExists(u"software\\\\zelvo\\")) << "empty parts of a path are ignored";
    EXPECT_FALSE(m_store.KeyExists(u"Software\\Zelv"));
    uint32_t read = 0, size = 4;
    EXPECT_TRUE(m_store.QueryValue(u"Software\\ZELVO\\zelvoquil", u"localsetting", nullptr, &read, &size));
    EXPECT_EQ(read, 7u);
    EXPECT_FALSE(m_store.QueryValue(u"Software\\Zelvo\\ZelvoQuil", u"LocalSettin", nullptr, &read, &size));
    EXPECT_FALSE(m_store.QueryValue(u"Software\\Zelvo", u"LocalSetting", nullptr, &read, &size));
}

TEST_F(Registry, SizeRulesAndShortBuffers)
{
    const uint8_t bytes[20] = { 1, 2, 3 };
    EXPECT_FALSE(m_store.SetValue(kKey, u"d", RegistryType::Dword, bytes, 2));
    EXPECT_FALSE(m_store.SetValue(kKey, u"d", RegistryType::Dword, bytes, 8));
    EXPECT_FALSE(m_store.SetValue(kKey, u"s", RegistryType::String, bytes, 5)) << "half a UTF-16 unit";
    EXPECT_FALSE(m_store.SetValue(kKey, u"b", RegistryType::Binary, nullptr, 4));
    EXPECT_FALSE(m_store.SetValue(kKey, u"x", static_cast<RegistryType>(7), bytes, 4));
    EXPECT_FALSE(m_store.KeyExists(kKey)) << "a refused value creates nothing";

    ASSERT_TRUE(m_store.SetValue(kKey, u"ChatWindowPos", RegistryType::Binary, bytes, 20));
    uint8_t small[16];
    uint32_t size = sizeof small;
    RegistryType type;
    EXPECT_FALSE(m_store.QueryValue(kKey, u"ChatWindowPos", &type, small, &size));
    EXPECT_EQ(size, 20u) << "a short buffer is told the size it needs";
    size = 0;
    EXPECT_TRUE(m_store.QueryValue(kKey, u"ChatWindowPos", &type, nullptr, &size));
    EXPECT_EQ(size, 20u);
}

TEST_F(Registry, DeletingValuesAndKeys)
{
    const uint32_t value = 1;
    ASSERT_TRUE(m_store.SetValue(kKey, u"{E4E15921-E220-4f70-8600-726450ED165A}", RegistryType::Dword, &value, 4));
    ASSERT_TRUE(m_store.CreateKey(u"Software\\Zelvo\\ZelvoQuil\\Sub"));
    EXPECT_TRUE(m_store.DeleteValue(kKey, u"{e4e15921-e220-4f70-8600-726450ed165a}"));
    EXPECT_FALSE(m_store.DeleteValue(kKey, u"{E4E15921-E220-4f70-8600-726450ED165A}")) << "already gone";
    EXPECT_FALSE(m_store.DeleteValue(u"Software\\Missing", u"x"));

    ASSERT_TRUE(m_store.CreateKey(u"Software\\Zelvo\\ZelvoQuil Other"));
    EXPECT_FALSE(m_store.DeleteKey(kKey)) << "it still has a sub-key";
    EXPECT_TRUE(m_store.DeleteKey(u"software\\zelvo\\zelvoquil\\sub"));
    EXPECT_TRUE(m_store.DeleteKey(kKey)) << "a sibling with a longer name is no sub-key";
    EXPECT_FALSE(m_store.KeyExists(kKey));
    EXPECT_TRUE(m_store.KeyExists(u"Software\\Zelvo\\ZelvoQuil Other"));
    EXPECT_FALSE(m_store.DeleteKey(kKey));
    EXPECT_FALSE(m_store.DeleteKey(u""));
}

TEST_F(Registry, DamagedRecordsAreSkipped)
{
    const auto file = m_store.File();
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file);
        out << "zq-registry 1\nK zz\nV 61 4 0100\nK 6100\nV 6200 4 01000000\nV 6300 x 00\ngarbage\n";
    }
    uint32_t read = 0, size = 4;
    EXPECT_TRUE(m_store.QueryValue(u"a", u"b", nullptr, &read, &size)) << "good records survive bad ones";
    EXPECT_EQ(read, 1u);
    EXPECT_FALSE(m_store.QueryValue(u"a", u"c", nullptr, &read, &size));

    std::filesystem::remove(file);
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(file, [&] { EXPECT_FALSE(m_store.KeyExists(u"a")); }));
}

// A file that cannot be read may still hold the user's other settings: it reads as empty,
// and the next write moves it aside (kept whole, and said in the log) instead of
// replacing it.
TEST_F(Registry, AFileThatCannotBeReadIsKeptAsideNeverWrittenOver)
{
    const auto file = m_store.File();
    const std::filesystem::path aside = file.string() + ".unreadable";
    std::vector<std::string> notices;
    const os::RegistryNoticeHandler previous
        = os::SetRegistryNoticeHandler([&](const std::string& line) { notices.push_back(line); });
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        { "not a settings file", [&] { std::ofstream(file) << "\x01\x02 not a registry file"; } },
        { "larger than 64 MB",
            [&] {
                std::ofstream(file) << "zq-registry 1\n";
                std::filesystem::resize_file(file, (64u << 20) + 1);
            } },
        { "a folder", [&] { std::filesystem::create_directory(file); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(file.parent_path());
        c.make();
        const auto kept = std::filesystem::status(file);
        const auto keptSize = std::filesystem::is_regular_file(kept) ? std::filesystem::file_size(file) : 0;
        notices.clear();

        EXPECT_FALSE(m_store.KeyExists(u"a"));
        uint32_t read = 0, size = 4;
        EXPECT_FALSE(m_store.QueryValue(u"a", u"b", nullptr, &read, &size));
        EXPECT_TRUE(notices.empty()) << "reading moves nothing";

        const uint32_t value = 5;
        ASSERT_TRUE(m_store.SetValue(u"a", u"b", RegistryType::Dword, &value, 4));
        EXPECT_TRUE(m_store.QueryValue(u"a", u"b", nullptr, &read, &size));
        EXPECT_EQ(read, 5u);
        ASSERT_EQ(std::filesystem::status(aside).type(), kept.type()) << "the old file is kept beside";
        if (std::filesystem::is_regular_file(kept)) {
            EXPECT_EQ(std::filesystem::file_size(aside), keptSize);
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(aside.string()), std::string::npos) << notices[0];

        // Damaged again: the first one kept stays, the next goes beside it.
        std::filesystem::remove(file);
        std::ofstream(file) << "damaged";
        ASSERT_TRUE(m_store.SetValue(u"a", u"c", RegistryType::Dword, &value, 4));
        EXPECT_TRUE(std::filesystem::exists(aside.string() + ".2"));
        EXPECT_EQ(std::filesystem::status(aside).type(), kept.type());
        std::filesystem::remove_all(aside);
        std::filesystem::remove_all(aside.string() + ".2");
        std::filesystem::remove(file);
    }
    // A missing file is simply started.
    notices.clear();
    const uint32_t value = 1;
    ASSERT_TRUE(m_store.SetValue(u"a", u"b", RegistryType::Dword, &value, 4));
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(std::filesystem::exists(aside));
    os::SetRegistryNoticeHandler(previous);
}

TEST_F(Registry, ReadOnlyMachineFolderReadsButRefusesWrites)
{
    const auto folder = m_home.Path() / "machine";
    RegistryStore machine(RegistryRoot::LocalMachine);
    const char16_t shared[] = u"/opt/zelvo";
    ASSERT_TRUE(machine.SetValue(u"SOFTWARE\\Zelvo\\Shared", u"", RegistryType::String, shared, sizeof shared));
    EXPECT_EQ(std::filesystem::status(machine.File()).permissions(), std::filesystem::perms(0644))
        << "every user reads the machine's values";
    // File modes do not bind root: there a directory in the lock file's place stops writes.
    const bool root = ::geteuid() == 0;
    const std::filesystem::path lock = machine.File().string() + ".lock";
    if (root) {
        std::filesystem::remove(lock);
        ASSERT_TRUE(std::filesystem::create_directory(lock));
    } else {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    const uint32_t value = 1;
    EXPECT_FALSE(machine.SetValue(u"SOFTWARE\\Zelvo\\Shared", u"x", RegistryType::Dword, &value, 4));
    char16_t text[32];
    uint32_t size = sizeof text;
    EXPECT_TRUE(machine.QueryValue(u"SOFTWARE\\Zelvo\\Shared", u"", nullptr, text, &size));
    EXPECT_EQ(std::u16string(text), shared);
    ::chmod(folder.c_str(), 0755);
}

// Each writer stores its own values in one shared key; none may be lost.
void WriteMany(int writer, int count)
{
    RegistryStore store(RegistryRoot::CurrentUser);
    for (int i = 0; i < count; ++i) {
        const uint32_t value = static_cast<uint32_t>(writer * 1000 + i);
        std::u16string name = u"w" + std::u16string(1, char16_t(u'A' + writer)) + u"_";
        name += std::u16string(1, char16_t(u'a' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26));
        store.SetValue(kKey, name, RegistryType::Dword, &value, 4);
    }
}

void ExpectAll(const RegistryStore& store, int writers, int count)
{
    for (int w = 0; w < writers; ++w) {
        for (int i = 0; i < count; ++i) {
            std::u16string name = u"w" + std::u16string(1, char16_t(u'A' + w)) + u"_";
            name += std::u16string(1, char16_t(u'a' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26));
            uint32_t value = 0, size = 4;
            ASSERT_TRUE(store.QueryValue(kKey, name, nullptr, &value, &size)) << "writer " << w << " value " << i;
            EXPECT_EQ(value, static_cast<uint32_t>(w * 1000 + i));
        }
    }
}

TEST_F(Registry, ConcurrentThreadsLoseNothing)
{
    constexpr int kWriters = 4, kCount = 40;
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back(WriteMany, w, kCount);
    // Readers at the same time always see a whole file.
    for (int i = 0; i < 50; ++i) {
        uint32_t size = 0;
        m_store.QueryValue(kKey, u"wA_aa", nullptr, nullptr, &size);
        EXPECT_TRUE(size == 0 || size == 4);
    }
    for (auto& thread : threads)
        thread.join();
    ExpectAll(m_store, kWriters, kCount);
}

TEST_F(Registry, ConcurrentProcessesLoseNothing)
{
    constexpr int kWriters = 3, kCount = 30;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            WriteMany(w, kCount);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Only that it ended normally: under the thread checker a child inherits the
        // parent's report count, which would change its exit code.
        EXPECT_TRUE(WIFEXITED(status));
    }
    ExpectAll(m_store, kWriters, kCount);
}

} // namespace
