#include "os/base/process.h"
#include "os/sync/named.h"
#include "os/text/encoding.h"
#include "platform/lock.h"
#include "platform/lock_watcher.h"
#include "platform/security_attributes.h"
#include "platform/shared_memory.h"
#include "testing/child_process.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The second process of these tests is this test binary again, running only the
// disabled test below with its role in the environment.
constexpr const char* kRoleVariable = "ZQ_PLATFORM_CHILD_ROLE";
constexpr const char* kArgVariable = "ZQ_PLATFORM_CHILD_ARG";
constexpr char16_t kSharedBytes[] = u"creator's bytes";

class ChildProcess {
public:
    ChildProcess(const std::string& role, const std::string& arg)
    {
        const std::string path = os::ProgramPath().string();
        std::vector<std::string> args = { path, "--gtest_filter=ChildProcess.DISABLED_Role",
            "--gtest_also_run_disabled_tests", "--gtest_brief=1" };
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back(std::string(kRoleVariable) + "=" + role);
        env.push_back(std::string(kArgVariable) + "=" + arg);
        m_pid = zqtest::StartChild(args, zqtest::ChildSetup().Environment(std::move(env)));
        if (m_pid == 0)
            m_pid = -1;
    }
    ~ChildProcess()
    {
        if (m_pid > 0 && Running()) {
            kill(m_pid, SIGKILL);
            Wait();
        }
    }

    pid_t Pid() const { return m_pid; }
    bool Running()
    {
        if (m_exited || m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return !m_exited;
    }
    int Wait()
    {
        if (!m_exited && m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_exited = true;
            m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return m_code;
    }

private:
    pid_t m_pid { -1 };
    bool m_exited { false };
    int m_code { -1 };
};

// Waits for a state that the other process makes visible in shared memory; false
// when the child ended first.
template <class Predicate> bool WaitWhileRunning(ChildProcess& child, Predicate done)
{
    while (!done()) {
        if (!child.Running())
            return false;
        std::this_thread::yield();
    }
    return true;
}

std::unique_ptr<CSLog> WatchLog(const zqtest::TempHome& home, const char* name)
{
    const std::u16string base = os::Utf8ToUtf16((home.Path() / name).string());
    return std::make_unique<CSFileLog>(base.c_str(), true, true, false, false, false);
}

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

int Fail(const char* what)
{
    std::fprintf(stderr, "child: %s\n", what);
    return 1;
}

int RunChildRole(const std::string& role, const std::string& arg)
{
    const std::u16string name = Wide(arg);
    if (role == "hold-named-lock") {
        // Blocks until the parent hands the lock over, then keeps it until told.
        CSLock lock(name.c_str());
        auto release = os::NamedEvent::Open("release-" + arg, false, false);
        if (!lock.IsValid() || !release)
            return Fail("cannot open the named objects");
        lock.Lock();
        release->Wait();
        lock.Unlock();
        return 0;
    }
    if (role == "try-named-lock") {
        CSLock lock(name.c_str());
        if (!lock.IsValid())
            return Fail("cannot open the named lock");
        if (lock.TryLock())
            return Fail("took a lock that the parent holds");
        if (lock.State().lockCount.load() != 1 || lock.State().recursion.load() != 1)
            return Fail("does not share the count");
        if (lock.State().watchId.load() != 2)
            return Fail("does not share the watch id");
        return 0;
    }
    if (role == "open-shared-memory") {
        CSSharedMemory memory;
        if (memory.Open(name.c_str(), 16) != 0)
            return Fail("did not find the block");
        if (memory.GetSize() != 100)
            return Fail("sees another size");
        if (memory.Lock())
            return Fail("took the used word that the parent holds");
        // Reading while the parent holds the block would be wrong in real use; the
        // parent wrote these bytes before it spawned us.
        if (std::memcmp(memory.GetData(), kSharedBytes, sizeof kSharedBytes) != 0)
            return Fail("sees other bytes");
        return 0;
    }
    return Fail("unknown role");
}

TEST(ChildProcess, DISABLED_Role)
{
    const char* role = std::getenv(kRoleVariable);
    const char* arg = std::getenv(kArgVariable);
    std::fflush(stdout);
    std::exit(role && arg ? RunChildRole(role, arg) : 2);
}

TEST(SharedObjects, NamedLockExcludesAcrossProcessesAndHandsOver)
{
    zqtest::TempHome home;
    CSLock lock(u"handover");
    ASSERT_TRUE(lock.IsValid());
    EXPECT_FALSE(lock.IsLocal());
    auto release = os::NamedEvent::Open("release-handover", false, false);
    ASSERT_TRUE(release);
    lock.Lock();

    ChildProcess child("hold-named-lock", "handover");
    ASSERT_GT(child.Pid(), 0);
    // The child has counted itself in and blocks.
    ASSERT_TRUE(WaitWhileRunning(child, [&] { return lock.State().lockCount.load() == 2; }));
    lock.Unlock();
    // The lock goes straight to the child: this process cannot take it back meanwhile.
    EXPECT_FALSE(lock.TryLock());
    const auto childPid = static_cast<uint32_t>(child.Pid());
    ASSERT_TRUE(WaitWhileRunning(child, [&] { return lock.State().owner.load() == childPid; }));
    EXPECT_FALSE(lock.TryLock());

    release->Set();
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(lock.State().lockCount.load(), 0);
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(SharedObjects, NamedLocksMeetByName)
{
    zqtest::TempHome home;
    const std::u16string longName(2000, u'가');
    for (const std::u16string& name : { std::u16string(u"잠금"), longName }) {
        CSLock other((u"2" + name).c_str());
        CSLock first(name.c_str());
        CSLock second(name.c_str(), 10);
        ASSERT_TRUE(first.IsValid() && second.IsValid() && other.IsValid());
        EXPECT_EQ(first.State().spinCount.load(), 10) << "the count stored last holds";
        first.Lock();
        EXPECT_EQ(second.State().lockCount.load(), 1);
        EXPECT_TRUE(second.TryLock()) << "same state, same owner";
        EXPECT_EQ(first.State().recursion.load(), 2);
        EXPECT_EQ(other.State().lockCount.load(), 0);
        second.Unlock();
        first.Unlock();
    }
}

TEST(SharedObjects, NamedLockSharesItsStateAndWatchId)
{
    zqtest::TempHome home;
    CSGlobalLockWatcher watcher(WatchLog(home, "watch"));
    ASSERT_TRUE(watcher.IsOpen());
    CSLock::SetWatchers(nullptr, &watcher);
    {
        CSLock lock(u"registered", 4000, true);
        EXPECT_EQ(lock.State().watchId.load(), 2u);
        CSAutoLock hold(&lock);
        ChildProcess child("try-named-lock", "registered");
        EXPECT_EQ(child.Wait(), 0);
    }
    CSLock::SetWatchers(nullptr, nullptr);

    // A second watcher of this user opens the same table and draws from the same ids.
    CSGlobalLockWatcher other(WatchLog(home, "other"));
    EXPECT_EQ(other.NewLockId(), 3u);
    EXPECT_TRUE(other.LeaveLock(3));
}

TEST(SharedObjects, SharedMemoryIsSizedByItsCreatorAndLockedByItsUsedWord)
{
    zqtest::TempHome home;
    CSSharedMemory memory;
    EXPECT_EQ(memory.GetSize(), 0u);
    EXPECT_FALSE(memory.Lock());
    ASSERT_EQ(memory.Open(u"block", 100), 1);
    EXPECT_EQ(memory.GetSize(), 100u);
    std::memcpy(memory.GetData(), kSharedBytes, sizeof kSharedBytes);
    ASSERT_TRUE(memory.Lock());

    ChildProcess child("open-shared-memory", "block");
    EXPECT_EQ(child.Wait(), 0);

    memory.Unlock();
    CSSharedMemory again;
    EXPECT_EQ(again.Open(u"block", 100), 0);
    EXPECT_TRUE(again.Lock());
    EXPECT_FALSE(memory.Lock());
    again.Unlock();

    memory.Close();
    EXPECT_EQ(memory.GetData(), nullptr);
    EXPECT_EQ(memory.GetSize(), 0u);
}

TEST(SharedObjects, SecurityAttributesKeepFilesAndObjectsToTheUser)
{
    CSSecurityAttributes* attributes = CSSecurityAttributes::GetInstance();
    EXPECT_EQ(attributes, CSSecurityAttributes::GetInstance());
    for (const CSSecurityAttribute* sa : { attributes->GetFileSA(), attributes->GetObjectSA() }) {
        ASSERT_NE(sa, nullptr);
        EXPECT_EQ(sa->length, 12u);
        EXPECT_EQ(sa->mode & 077, 0u);
        EXPECT_EQ(sa->mode & 0600, 0600u);
        EXPECT_FALSE(sa->inheritHandle);
    }
}

} // namespace
