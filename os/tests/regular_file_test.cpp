#include "os/base/atomic_file.h"

#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// The files this program's fsync calls name while a test watches: each path, and what the
// watched file held then. Every other call goes to the system as it is.
namespace {
std::mutex g_syncLock;
std::filesystem::path g_watched;
std::vector<std::pair<std::string, std::string>>* g_synced = nullptr;
} // namespace

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    {
        std::lock_guard lock(g_syncLock);
        if (g_synced) {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            char target[4096];
            const ssize_t length = ::readlink(link, target, sizeof target);
            std::ifstream in(g_watched, std::ios::binary);
            std::stringstream held;
            held << in.rdbuf();
            g_synced->emplace_back(std::string(target, length > 0 ? size_t(length) : 0), held.str());
        }
    }
    return real(fd);
}

namespace {

namespace fs = std::filesystem;

class RegularFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(os::WriteFileAtomically(m_file, "12345", 5)); }

    zqtest::TempHome m_home;
    fs::path m_file { m_home.Path() / "file" };
};

// Whether a descriptor came back; closes it.
bool Opens(const fs::path& path, uint64_t maxSize = UINT64_MAX, os::FinalLink link = os::FinalLink::Follow)
{
    const int fd = os::OpenRegularFile(path, maxSize, link);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

TEST_F(RegularFile, OnlyARegularFileWithinTheCapOpens)
{
    fs::create_directory(m_home.Path() / "folder");
    fs::create_symlink(m_file, m_home.Path() / "link");
    const struct {
        fs::path path;
        uint64_t maxSize;
        os::FinalLink link;
        bool opens;
    } cases[] = {
        { m_file, UINT64_MAX, os::FinalLink::Follow, true },
        { m_file, 5, os::FinalLink::Follow, true },
        { m_file, 4, os::FinalLink::Follow, false },
        { m_home.Path() / "link", UINT64_MAX, os::FinalLink::Follow, true },
        { m_home.Path() / "link", UINT64_MAX, os::FinalLink::Refuse, false },
        { m_home.Path() / "missing", UINT64_MAX, os::FinalLink::Follow, false },
        { m_home.Path() / "folder", UINT64_MAX, os::FinalLink::Follow, false },
        { "/dev/null", UINT64_MAX, os::FinalLink::Follow, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Opens(c.path, c.maxSize, c.link), c.opens) << c.path << " cap " << c.maxSize;

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(os::ReadWholeFile(m_home.Path() / "link", bytes, 5));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");
    EXPECT_FALSE(os::ReadWholeFile(m_file, bytes, 4));
}

TEST_F(RegularFile, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    const fs::path pipe = m_home.Path() / "pipe";
    bool opened = true;
    bool read = true;
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(pipe, [&] {
        opened = Opens(pipe);
        std::vector<uint8_t> bytes;
        read = os::ReadWholeFile(pipe, bytes);
    }));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(read);

    bool appended = true;
    fs::remove(pipe);
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(pipe, [&] { appended = os::AppendToRegularFile(pipe, "x", 1); }))
        << "appending waited for a reader";
    EXPECT_FALSE(appended);
}

std::string Held(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Appending goes into a regular file at the path, made with the mode when missing, and
// nowhere else: never through a link, never into a folder or a device.
TEST_F(RegularFile, AppendsOnlyToARegularFileOfItsOwn)
{
    EXPECT_TRUE(os::AppendToRegularFile(m_file, "67", 2));
    EXPECT_EQ(Held(m_file), "1234567");
    const fs::path made = m_home.Path() / "made";
    EXPECT_TRUE(os::AppendToRegularFile(made, "a", 1, 0640));
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    fs::create_directory(m_home.Path() / "folder");
    fs::create_symlink(m_file, m_home.Path() / "link");
    fs::create_symlink(m_home.Path() / "nowhere", m_home.Path() / "dangling");
    for (const fs::path& path : { m_home.Path() / "link", m_home.Path() / "dangling", m_home.Path() / "folder",
             fs::path("/dev/null"), m_home.Path() / "missing/file" })
        EXPECT_FALSE(os::AppendToRegularFile(path, "x", 1)) << path;
    EXPECT_EQ(Held(m_file), "1234567") << "nothing went through the link";
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_home.Path() / "nowhere"))) << "nor made its target";
}

// A write that stops short (here at the largest file the process may write) takes back
// what it wrote: the file ends where it ended, never in half a record.
TEST_F(RegularFile, AnAppendCutShortIsTakenBack)
{
    const std::string record(64, 'r');
    // In a child of its own, so that the limit binds no other thread of the tests.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 5 + 10, 5 + 10 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(2);
        ::_exit(os::AppendToRegularFile(m_file, record.data(), record.size()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was not reported";
    EXPECT_EQ(Held(m_file), "12345");
}

// A writer killed in the middle of a save leaves its temporary file: the next writer of
// the same file, or the program's start, removes it; and only what is surely such a
// leftover: named as a writer names them, beside the file, a regular file held by no
// live writer, never through a link.
TEST_F(RegularFile, TheTemporaryFilesOfKilledWritersGo)
{
    // A writer still at work in this process holds its temporary file.
    os::AtomicFileWriter live;
    ASSERT_TRUE(live.Open(m_file));
    ASSERT_TRUE(live.Write("live", 4));
    const fs::path folder = m_home.Path();
    const fs::path outside = folder / "outside";
    fs::create_directory(outside);
    const fs::path kept = outside / "kept";
    std::ofstream(kept) << "kept";
    std::ofstream(outside / "file.Ab12Cd") << "another folder's";
    const struct {
        const char* name;
        bool goes;
    } cases[] = {
        { "file.Ab12Cd", true },
        { "file.zzzzzz", true },
        { "file.000000", true },
        { "file.Ab12C", false },
        { "file.Ab12Cde", false },
        { "file.Ab-2Cd", false },
        { "file_Ab12Cd", false },
        { "filx.Ab12Cd", false },
        { "other.Ab12Cd", false },
        { "file.damaged-20260101-000000", false },
    };
    for (const auto& c : cases)
        std::ofstream(folder / c.name) << "left";
    fs::create_symlink(kept, folder / "file.L1nk00");
    fs::create_directory(folder / "file.F0lder");
    const auto temporaries = [&] {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            n += name.size() == 11 && name.starts_with("file.")
                && std::all_of(name.begin() + 5, name.end(), [](char c) { return std::isalnum(c); });
        }
        return n;
    };
    ASSERT_EQ(temporaries(), 3u + 2u + 1u) << "three leftovers, a link, a folder and the live writer's";

    os::RemoveAtomicLeftovers(m_file);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.goes) << c.name;
    EXPECT_TRUE(fs::is_symlink(folder / "file.L1nk00"));
    EXPECT_EQ(Held(kept), "kept");
    EXPECT_TRUE(fs::is_directory(folder / "file.F0lder"));
    EXPECT_TRUE(fs::exists(outside / "file.Ab12Cd"));
    EXPECT_EQ(temporaries(), 3u) << "the live writer's file stays";
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(Held(m_file), "live");

    // The next save of the file clears what an earlier one left.
    std::ofstream(folder / "file.Zz9Zz9") << "left";
    ASSERT_TRUE(os::WriteFileAtomically(m_file, "next", 4));
    EXPECT_FALSE(fs::exists(folder / "file.Zz9Zz9"));
    EXPECT_EQ(temporaries(), 2u) << "the link and the folder";
}

// A save is on the disk when it returns: the new file's bytes, then (after the rename) the
// folder that holds its new name.
TEST_F(RegularFile, ASaveSyncsTheFileAndThenItsFolder)
{
    std::vector<std::pair<std::string, std::string>> synced;
    {
        std::lock_guard lock(g_syncLock);
        g_watched = m_file;
        g_synced = &synced;
    }
    const bool written = os::WriteFileAtomically(m_file, "new", 3);
    {
        std::lock_guard lock(g_syncLock);
        g_synced = nullptr;
    }
    ASSERT_TRUE(written);
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_TRUE(synced[0].first.starts_with(m_file.string() + ".")) << synced[0].first;
    EXPECT_EQ(synced[0].second, "12345") << "the bytes go to the disk before the rename";
    EXPECT_EQ(fs::path(synced[1].first), m_home.Path());
    EXPECT_EQ(synced[1].second, "new") << "the folder after it";
}

} // namespace
