#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zqtest {

// How long a test waits, on the real clock, for something a good run does: only a hang
// reaches it, however loaded the machine (CI shares its machine with builds). A wait for
// something that must not come is a different wait: as short as its point allows.
inline constexpr std::chrono::seconds kHangCeiling { 120 };

// "01 02 ab" or "0102AB" -> bytes. Spaces, newlines and '|' separators are ignored,
// so golden bytes can be laid out as the format describes them.
std::vector<uint8_t> FromHex(std::string_view hex);

// bytes -> "01 02 ab" (for readable failure messages).
std::string ToHex(const uint8_t* data, size_t size);
inline std::string ToHex(const std::vector<uint8_t>& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}

// A fresh folder that ZQ_HOME points at for the life of the object; removed after. In a
// child process of a test it is made inside the home the child inherited. Once the
// environment is fixed (FixEnvironment) the program's folders move there within the process
// alone (os::SetHomeForTesting): programs it starts do not follow.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The home stays in the environment for the rest of the run: at the end only its
    // folder goes (threads that read the environment may outlive it).
    void StayForTheRun() { m_staysForTheRun = true; }

private:
    std::filesystem::path m_path;
    bool m_staysForTheRun { false };
    std::string m_previous;
    bool m_hadPrevious { false };
    std::optional<std::string> m_previousOwner;
    bool m_inProcess { false };
    std::filesystem::path m_previousInProcess;
};

// A fresh folder for files a test makes itself; removed after. Unlike a TempHome nothing
// points at it, so it may come and go while the test's threads run.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// For programs that run GTK or the web engine: points ZQ_HOME, HOME and the XDG folders
// at one temporary home for the rest of the run (those libraries keep settings, caches
// and data there, and live as long as the process), with settings in memory and no
// accessibility bus. Its folder is removed at exit; the environment stays as it is then.
void UseTempHomeForDesktop();

// For test programs whose toolkit (GTK, the web engine) runs in the process: its threads
// read the environment for the rest of the run, so it is set up before they start and then
// stays as it is. A TempHome then leaves the environment alone, and a change that SetEnv
// would make fails the test (GTK's thread runs); nothing puts it back at the end either.
// Called from a global test environment.
void FixEnvironment();

// The process's other threads, as "name (id)": those running besides the caller, not
// counting a thread that is ending, the sanitizers' own, or the two that every test
// program keeps asleep for its whole run (the end requests' watcher, the watchdog). None
// while it runs alone.
std::vector<std::string> OtherThreads();

// How long SetEnv waits for the other threads to be gone before it fails the test: a thread
// just told to end (or that a library started for a step of its own) takes a moment.
inline constexpr std::chrono::seconds kThreadEndWait { 30 };

// Sets an environment variable (nothing: removes it). Every change a test makes to the
// process environment goes through here (ScopedEnv and TempHome do). The C library reads
// the environment without a lock, and a change while another thread reads it may crash or
// hang that thread: so the environment changes only while the process runs alone, set up
// before a test starts its threads and put back after they end. A change while other
// threads run on (past the wait; those found once are not waited for again) fails the
// test, naming them; it is still made, so that a test never works in the real home.
void SetEnv(const char* name, const std::optional<std::string>& value, std::chrono::milliseconds wait = kThreadEndWait);

// Sets an environment variable (nothing: removes it) for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value);
    const char* m_name;
    std::optional<std::string> m_old;
};

// GoogleTest's death test style for the life of the object; the style before comes back
// after it, so that a style one test needs does not reach the tests run after it.
class ScopedDeathTestStyle {
public:
    explicit ScopedDeathTestStyle(const char* style);
    ~ScopedDeathTestStyle();
    ScopedDeathTestStyle(const ScopedDeathTestStyle&) = delete;
    ScopedDeathTestStyle& operator=(const ScopedDeathTestStyle&) = delete;

private:
    std::string m_previous;
};

// Puts a named pipe at the path, where the call expects a file, and runs the call on
// another thread. True when it returns without waiting for the pipe's other end. When it
// blocks, a writer or reader that closes at once releases it, so the failing test still
// ends.
bool ReturnsWithNamedPipeAt(const std::filesystem::path& path, const std::function<void()>& call);

// Whether a thread (by the system's id) of a process sleeps in the kernel in a futex wait
// that no time ends, as this program's waits without a time-out sleep (/proc's "syscall"
// names the call a blocked thread is in, and its arguments). Such a thread never runs a
// signal handler that waits for it to return from the kernel (as one does under the
// thread checker).
bool SleepsWithoutTimeout(pid_t process, pid_t thread);
// Waits until each of the threads of this process sleeps so; false when only a hang would
// still wait.
bool WaitUntilAsleep(const std::vector<pid_t>& threads);

// The project's source folder (for test data kept in the repository), wherever the test
// is started from.
std::filesystem::path SourceDir();
// The build folder's root, where the program and its skin package "data.rsc" live.
std::filesystem::path BuildDir();
// The skin package built with the program (what the program itself loads).
std::filesystem::path SkinPackagePath();

} // namespace zqtest
