#include "os/base/clock.h"
#include "os/base/paths.h"
#include "os/base/process.h"
#include "os/sync/named.h"
#include "os/sync/single_instance.h"
#include "os/sync/thread.h"
#include "os/sync/wait.h"
#include "testing/child_process.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

TEST(Event, AutoResetReleasesOneWaiterPerSet)
{
    os::Event event(false);
    os::Event woke(false);
    std::atomic<int> released { 0 };
    auto waiter = [&] {
        const bool ok = event.Wait();
        released.fetch_add(1);
        woke.Set();
        return ok ? 0 : 1;
    };
    os::Thread a;
    os::Thread b;
    ASSERT_TRUE(a.Start(waiter));
    ASSERT_TRUE(b.Start(waiter));

    event.Set();
    ASSERT_TRUE(woke.Wait());
    EXPECT_FALSE(event.IsSet()); // taken by the one it released
    EXPECT_EQ(released.load(), 1);

    event.Set();
    EXPECT_EQ(a.Join(), 0);
    EXPECT_EQ(b.Join(), 0);
    EXPECT_EQ(released.load(), 2);
    EXPECT_FALSE(event.IsSet());
}

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet)
{
    os::Event event(true);
    // More waiters than one change wakes in a batch after it lets the wait lock go.
    os::Thread threads[24];
    for (auto& thread : threads)
        ASSERT_TRUE(thread.Start([&] { return event.Wait() ? 7 : 1; }));
    event.Set();
    for (auto& thread : threads)
        EXPECT_EQ(thread.Join(), 7);
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(WaitAny, ReportsTheLowestSignalledHandle)
{
    os::Event wake(false);
    os::Event gate(true);
    os::Thread blocked;
    os::Thread quick;
    ASSERT_TRUE(blocked.Start([&] { return gate.Wait() ? 11 : 0; }));
    ASSERT_TRUE(quick.Start([] { return 22; }));
    EXPECT_NE(blocked.Id(), 0u);
    EXPECT_NE(blocked.Id(), quick.Id());

    os::Waitable* handles[] = { &wake, blocked.Handle(), quick.Handle() };
    EXPECT_EQ(os::WaitAny(handles, os::kInfinite), 2);
    EXPECT_EQ(quick.ExitCode(), 22);
    EXPECT_EQ(blocked.ExitCode(), os::Thread::kStillActive);

    wake.Set();
    EXPECT_EQ(os::WaitAny(handles, os::kInfinite), 0); // lowest index first
    EXPECT_EQ(os::WaitAny(handles, 0), 2); // the auto event was taken, a thread handle stays signalled

    gate.Set();
    EXPECT_EQ(os::WaitAny({ blocked.Handle() }, os::kInfinite), 0);
    EXPECT_EQ(blocked.ExitCode(), 11);

    os::Event idle;
    EXPECT_EQ(os::WaitAny({ &idle }, 0), os::kWaitTimeout);
    std::vector<os::Waitable*> tooMany(os::kMaxWaitHandles + 1, &idle);
    EXPECT_EQ(os::WaitAny(tooMany, 0), os::kWaitFailed);
}

TEST(Thread, IdsAreTheKernelsAndAForkedChildHasItsOwn)
{
    const uint32_t mine = os::CurrentThreadId();
    EXPECT_EQ(mine, os::CurrentThreadId());
    os::Thread other;
    ASSERT_TRUE(other.Start([] { return static_cast<int>(os::CurrentThreadId()); }));
    EXPECT_EQ(static_cast<uint32_t>(other.Join()), other.Id());
    EXPECT_NE(other.Id(), mine);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(os::CurrentThreadId() == static_cast<uint32_t>(getpid()) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(WaitAny, TimeoutRunsOnTheVirtualClock)
{
    os::VirtualClock clock;
    os::Event never;
    std::atomic<uint64_t> waited { 0 };
    os::Thread waiter;
    ASSERT_TRUE(waiter.Start([&] {
        const uint64_t start = os::SteadyMs();
        const int result = never.Wait(500) ? 1 : 0;
        waited = os::SteadyMs() - start;
        return result;
    }));
    while (!waiter.IsFinished())
        clock.Advance(50);
    EXPECT_EQ(waiter.ExitCode(), 0);
    EXPECT_GE(waited.load(), 500u);
}

TEST(NamedObjects, NamesAreEscapedAndBounded)
{
    const std::string plain = os::NamedObjectName("event", "CSLock_Event_x");
    EXPECT_EQ(plain.rfind("/zq" + std::to_string(getuid()), 0), 0u) << plain;
    EXPECT_NE(plain.find("-event-CSLock_Event_x"), std::string::npos) << plain;

    EXPECT_EQ(os::EscapeObjectName("a/b c\xED\x95\x9C"), "a%2Fb%20c%ED%95%9C");
    const std::string longName(1000, '/');
    const std::string escaped = os::EscapeObjectName(longName);
    EXPECT_LT(escaped.size(), 200u);
    EXPECT_NE(escaped, os::EscapeObjectName(std::string(999, '/'))); // still told apart
}

TEST(NamedObjects, SharedMemoryIsSharedByNameAndGoesWithItsLastHolder)
{
    zqtest::TempHome home;
    const std::string name = "block-" + std::to_string(getpid());
    {
        os::SharedMemory first;
        os::SharedMemory second;
        ASSERT_EQ(first.Open(name, 64), 1);
        EXPECT_EQ(first.Data()[63], 0);
        std::memcpy(first.Data(), "hello", 6);
        ASSERT_EQ(second.Open(name, 128), 0); // grown on the way
        EXPECT_STREQ(reinterpret_cast<const char*>(second.Data()), "hello");
        second.Data()[100] = 9;
        first.Close();
        os::SharedMemory third;
        ASSERT_EQ(third.Open(name, 128), 0); // second still holds it
        EXPECT_EQ(third.Data()[100], 9);
    }
    os::SharedMemory fresh;
    ASSERT_EQ(fresh.Open(name, 64), 1);
    EXPECT_EQ(fresh.Data()[0], 0);
}

TEST(NamedObjects, NamedEventsAreSharedByName)
{
    zqtest::TempHome home;
    const std::string name = "event-" + std::to_string(getpid());
    bool existed = true;
    auto autoA = os::NamedEvent::Open(name, false, false, &existed);
    ASSERT_TRUE(autoA);
    EXPECT_FALSE(existed);
    auto autoB = os::NamedEvent::Open(name, true /* the creator's kind holds */, false, &existed);
    ASSERT_TRUE(autoB);
    EXPECT_TRUE(existed);
    EXPECT_FALSE(autoB->IsManualReset());

    autoA->Set();
    autoA->Set(); // an auto event holds one signal, however often it is set
    EXPECT_TRUE(autoB->Wait(0));
    EXPECT_FALSE(autoA->Wait(0));

    auto manual = os::NamedEvent::Open(name + "-manual", true, true);
    ASSERT_TRUE(manual);
    EXPECT_TRUE(manual->Wait(0));
    EXPECT_TRUE(manual->Wait(0));
    manual->Reset();
    EXPECT_FALSE(manual->Wait(0));

    // Waited for alone, and set through the other handle meanwhile.
    os::Thread waiter;
    ASSERT_TRUE(waiter.Start([&] { return autoB->Wait(os::kInfinite) ? 1 : 0; }));
    autoA->Set();
    EXPECT_EQ(waiter.Join(), 1);
    EXPECT_FALSE(autoA->Wait(0));

    // Mixed with a local event, and set from another thread while waiting.
    os::Event local;
    os::Thread setter;
    ASSERT_TRUE(setter.Start([&] {
        autoA->Set();
        return 0;
    }));
    EXPECT_EQ(os::WaitAny({ &local, autoB.get() }, os::kInfinite), 1);
    setter.Join();
}

// Run by the test below in a process of its own: it must find itself second.
TEST(SingleInstanceChild, LearnsItIsSecond)
{
    const char* name = std::getenv("ZQ_SINGLE_INSTANCE_CHILD");
    if (!name)
        GTEST_SKIP() << "run as a child of SingleInstance.SecondProcessSignalsTheFirst";
    os::SingleInstanceGuard guard(name);
    std::_Exit(guard.Claim() == os::SingleInstanceGuard::Role::Second ? 42 : 1);
}

int RunSecondProcess(const std::string& name)
{
    // The child's own environment: ours with the name, ours left as it is.
    std::vector<std::string> env { "ZQ_SINGLE_INSTANCE_CHILD=" + name };
    for (char** at = environ; *at; ++at)
        if (std::string_view(*at).rfind("ZQ_SINGLE_INSTANCE_CHILD=", 0) != 0)
            env.emplace_back(*at);
    const pid_t pid = zqtest::StartChild({ "/proc/self/exe", "--gtest_filter=SingleInstanceChild.LearnsItIsSecond" },
        zqtest::ChildSetup().Environment(std::move(env)));
    if (pid == 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(SingleInstance, SecondProcessSignalsTheFirst)
{
    zqtest::TempHome home;
    const std::string name = "_ZELVOQUIL_FORWARD_EVENT_";
    {
        os::SingleInstanceGuard first(name);
        ASSERT_EQ(first.Claim(), os::SingleInstanceGuard::Role::First);
        EXPECT_FALSE(first.ForwardEvent().Wait(0));

        EXPECT_EQ(RunSecondProcess(name), 42);
        EXPECT_TRUE(first.ForwardEvent().Wait(os::kInfinite));

        os::SingleInstanceGuard sameProcess(name);
        EXPECT_EQ(sameProcess.Claim(), os::SingleInstanceGuard::Role::Second);
        EXPECT_TRUE(first.ForwardEvent().Wait(os::kInfinite));
        EXPECT_FALSE(first.ForwardEvent().Wait(0)); // one knock, one signal
    }
    // Once the first has gone, the next one takes its place.
    os::SingleInstanceGuard next(name);
    EXPECT_EQ(next.Claim(), os::SingleInstanceGuard::Role::First);
}

TEST(SingleInstance, TakesOverTheSocketOfAProcessThatEnded)
{
    zqtest::TempHome home;
    const std::string name = "stale";
    // What a crashed first instance leaves: a socket file nobody listens on.
    const std::filesystem::path folder = os::EnsureUserFolder(os::UserFolder::Runtime);
    const std::string path = (folder / (os::EscapeObjectName(name) + ".sock")).native();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(std::filesystem::exists(path));

    os::SingleInstanceGuard guard(name);
    EXPECT_EQ(guard.Claim(), os::SingleInstanceGuard::Role::First);
    os::SingleInstanceGuard second(name);
    EXPECT_EQ(second.Claim(), os::SingleInstanceGuard::Role::Second);
    EXPECT_TRUE(guard.ForwardEvent().Wait(os::kInfinite));
}

} // namespace
