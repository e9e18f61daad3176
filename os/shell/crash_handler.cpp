#include "os/shell/crash_handler.h"

#include "os/base/page_block.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Everything below that runs in a signal handler calls only what is safe there: system
// calls, backtrace (warmed up at installation, so that it no longer loads anything) and
// our own formatting into buffers on the stack.

namespace os {

namespace {

constexpr size_t kPathCapacity = 4096;
constexpr size_t kNameCapacity = 64;
constexpr size_t kMaxNamedThreads = 256;
constexpr int kMaxFrames = 64;
constexpr int kAnswerWaitSteps = 100; // of 5 ms: how long a thread may take to write its stack
constexpr size_t kAltStackSize = 128 * 1024;

constexpr int kFatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP };

struct Target {
    bool enabled { false };
    char folder[kPathCapacity] {};
    char prefix[256] {};
    char suffix[64] {};
    char header[2048] {};
};
Target g_target;

struct NameSlot {
    std::atomic<pid_t> tid { 0 };
    char name[kNameCapacity] {};
};
NameSlot g_names[kMaxNamedThreads];

// The thread writing the dump (0: none yet); the thread asked to write its stack.
std::atomic<pid_t> g_crashing { 0 };
std::atomic<int> g_requestFd { -1 };
std::atomic<pid_t> g_requestTid { 0 };
std::atomic<int> g_answered { 0 };
int g_requestSignal = 0;

pid_t Gettid()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// A thread's slot in the name table and its alternate signal stack (so that a stack
// overflow can still be reported), both given back when the thread ends.
// The alternate stack is pages of its own, untouched (so taking no memory) until a signal
// runs on it. A smaller one that was there before (a sanitizer's: a few times the
// system's minimum, too small for the dump's buffers on some processors) is put back when
// the thread ends, for whoever set it to release.
struct ThreadState {
    int slot { -1 };
    std::unique_ptr<PageBlock> altStack;
    stack_t previousStack {};

    ~ThreadState()
    {
        if (slot >= 0)
            g_names[slot].tid.store(0, std::memory_order_release);
        if (altStack)
            sigaltstack(&previousStack, nullptr);
    }
};
thread_local ThreadState t_state;

void EnsureAltStack()
{
    if (t_state.altStack)
        return;
    stack_t current {};
    if (sigaltstack(nullptr, &current) != 0)
        return;
    if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kAltStackSize)
        return; // one is there already, large enough
    auto memory = std::make_unique<PageBlock>(kAltStackSize);
    if (!memory->Data())
        return;
    stack_t stack {};
    stack.ss_sp = memory->Data();
    stack.ss_size = memory->Size();
    if (sigaltstack(&stack, nullptr) != 0)
        return;
    t_state.previousStack = current;
    t_state.previousStack.ss_flags &= SS_DISABLE;
    t_state.altStack = std::move(memory);
}

// ---- Output into a fixed buffer ------------------------------------------------------

class Line {
public:
    Line& Text(const char* text)
    {
        while (text && *text && m_length < sizeof m_buffer)
            m_buffer[m_length++] = *text++;
        return *this;
    }
    Line& Decimal(long long value)
    {
        char digits[24];
        int n = 0;
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            digits[n++] = '-';
        while (n)
            Char(digits[--n]);
        return *this;
    }
    Line& Hex(uint64_t value, int minimumDigits)
    {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value);
        while (n < minimumDigits)
            digits[n++] = '0';
        while (n)
            Char(digits[--n]);
        return *this;
    }
    Line& Char(char c)
    {
        if (m_length < sizeof m_buffer)
            m_buffer[m_length++] = c;
        return *this;
    }
    void WriteTo(int fd) const
    {
        size_t done = 0;
        while (done < m_length) {
            const ssize_t n = write(fd, m_buffer + done, m_length - done);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                return;
            }
            done += static_cast<size_t>(n);
        }
    }
    // Terminated copy for system calls; false when it did not fit.
    bool CopyTo(char* out, size_t capacity) const
    {
        if (m_length >= capacity)
            return false;
        std::memcpy(out, m_buffer, m_length);
        out[m_length] = 0;
        return true;
    }

private:
    char m_buffer[kPathCapacity + 512];
    size_t m_length { 0 };
};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGSYS: return "SIGSYS";
    case SIGTRAP: return "SIGTRAP";
    default: return "?";
    }
}

void CopyName(char (&out)[kNameCapacity], std::string_view name)
{
    const size_t n = std::min(name.size(), kNameCapacity - 1);
    std::memcpy(out, name.data(), n);
    out[n] = 0;
}

// The name SetCurrentThreadName gave the thread, else the system's ("comm").
void FindThreadName(pid_t tid, char (&out)[kNameCapacity])
{
    for (const NameSlot& slot : g_names) {
        if (slot.tid.load(std::memory_order_acquire) == tid) {
            std::memcpy(out, slot.name, kNameCapacity);
            out[kNameCapacity - 1] = 0;
            return;
        }
    }
    out[0] = 0;
    char path[64];
    if (!Line().Text("/proc/self/task/").Decimal(tid).Text("/comm").CopyTo(path, sizeof path))
        return;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const ssize_t n = read(fd, out, kNameCapacity - 1);
    close(fd);
    size_t length = n > 0 ? static_cast<size_t>(n) : 0;
    while (length && (out[length - 1] == '\n' || out[length - 1] == 0))
        --length;
    out[length] = 0;
}

void WriteThreadStack(int fd, pid_t tid, const char* note)
{
    char name[kNameCapacity];
    FindThreadName(tid, name);
    Line().Text("\nThread ").Decimal(tid).Text(" \"").Text(name).Text("\"").Text(note).Text(":\n").WriteTo(fd);
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
}

void CopyFile(int fd, const char* path)
{
    const int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char block[4096];
    for (ssize_t n; (n = read(in, block, sizeof block)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        (void)!write(fd, block, static_cast<size_t>(n));
    }
    close(in);
}

// Asks every other thread to write its own stack, one after the other.
void WriteOtherThreads(int fd, pid_t self)
{
    const int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    alignas(8) char entries[4096];
    for (long n; (n = syscall(SYS_getdents64, dir, entries, sizeof entries)) > 0;) {
        for (long at = 0; at < n;) {
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            uint16_t length;
            std::memcpy(&length, entries + at + 16, sizeof length);
            const char* text = entries + at + 19;
            at += length;
            pid_t tid = 0;
            for (; *text >= '0' && *text <= '9'; ++text)
                tid = tid * 10 + (*text - '0');
            if (*text || tid <= 0 || tid == self)
                continue;
            g_answered.store(0);
            g_requestFd.store(fd);
            g_requestTid.store(tid);
            bool answered = syscall(SYS_tgkill, getpid(), tid, g_requestSignal) == 0;
            for (int step = 0; answered && !g_answered.load(); ++step) {
                if (step == kAnswerWaitSteps) {
                    answered = false;
                    break;
                }
                const timespec pause { 0, 5'000'000 };
                nanosleep(&pause, nullptr);
            }
            g_requestTid.store(0);
            if (!answered) {
                char name[kNameCapacity];
                FindThreadName(tid, name);
                Line().Text("\nThread ").Decimal(tid).Text(" \"").Text(name).Text("\": no answer\n").WriteTo(fd);
            }
        }
    }
    g_requestFd.store(-1);
    close(dir);
}

// Creates every missing folder of the path.
void MakeFolders(const char* folder)
{
    char partial[kPathCapacity];
    const size_t length = strnlen(folder, kPathCapacity - 1);
    for (size_t i = 1; i <= length; ++i) {
        if (i == length || folder[i] == '/') {
            std::memcpy(partial, folder, i);
            partial[i] = 0;
            mkdir(partial, 0700);
        }
    }
}

bool FormatPath(uint32_t tick, char* out, size_t capacity)
{
    return Line()
        .Text(g_target.folder)
        .Char('/')
        .Text(g_target.prefix)
        .Hex(tick, 8)
        .Text(g_target.suffix)
        .CopyTo(out, capacity);
}

void WriteDump(int signal, const siginfo_t* info, pid_t self)
{
    if (!g_target.enabled)
        return;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto tick = static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000);
    char path[kPathCapacity];
    if (!FormatPath(tick, path, sizeof path))
        return;
    MakeFolders(g_target.folder);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    char name[kNameCapacity];
    FindThreadName(self, name);
    Line().Text(g_target.header).WriteTo(fd);
    Line()
        .Text("Process: ")
        .Decimal(getpid())
        .Text("\nSignal: ")
        .Decimal(signal)
        .Text(" (")
        .Text(SignalName(signal))
        .Text("), code ")
        .Decimal(info ? info->si_code : 0)
        .Text(", address 0x")
        .Hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 1)
        .Text("\nCrashed thread: ")
        .Decimal(self)
        .Text(" \"")
        .Text(name)
        .Text("\"\n")
        .WriteTo(fd);
    WriteThreadStack(fd, self, " (crashed)");
    WriteOtherThreads(fd, self);
    Line().Text("\nMemory map:\n").WriteTo(fd);
    CopyFile(fd, "/proc/self/maps");
    close(fd);
}

// Ends every thread at once, straight through the system: nothing of the crashed
// process's own runs any more (no exit handlers, no sanitizer's end-of-run checks).
[[noreturn]] void EndProcess(int code)
{
    for (;;)
        syscall(SYS_exit_group, code);
}

void OnCrash(int signal, siginfo_t* info, void*)
{
    const pid_t self = Gettid();
    pid_t expected = 0;
    if (!g_crashing.compare_exchange_strong(expected, self)) {
        if (expected == self)
            EndProcess(CrashExitCode(signal)); // crashed again while writing
        for (;;)
            pause(); // another thread writes the dump and ends the process
    }
    WriteDump(signal, info, self);
    EndProcess(CrashExitCode(signal));
}

void OnStackRequest(int, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    const pid_t self = Gettid();
    const int fd = g_requestFd.load();
    if (info->si_code == SI_TKILL && info->si_pid == getpid() && fd >= 0 && g_requestTid.load() == self) {
        WriteThreadStack(fd, self, "");
        g_answered.store(1);
    }
    errno = savedErrno;
}

} // namespace

void InstallCrashHandler(const CrashDumpTarget& target)
{
    const std::string folder = target.folder.string();
    g_target.enabled = !folder.empty() && folder.size() < kPathCapacity - 512
        && target.namePrefix.size() < sizeof g_target.prefix && target.nameSuffix.size() < sizeof g_target.suffix;
    if (g_target.enabled) {
        std::strcpy(g_target.folder, folder.c_str());
        std::strcpy(g_target.prefix, target.namePrefix.c_str());
        std::strcpy(g_target.suffix, target.nameSuffix.c_str());
    }
    const size_t headerLength = std::min(target.header.size(), sizeof g_target.header - 1);
    std::memcpy(g_target.header, target.header.data(), headerLength);
    g_target.header[headerLength] = 0;

    // The first backtrace loads the unwinder; a crash must not be the first.
    void* frame[1];
    backtrace(frame, 1);
    EnsureAltStack();

    g_requestSignal = SIGRTMAX - 3;
    struct sigaction action { };
    sigemptyset(&action.sa_mask);
    action.sa_sigaction = OnStackRequest;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigaction(g_requestSignal, &action, nullptr);
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

void SetCurrentThreadName(const char* text)
{
    if (!text)
        return;
    const std::string_view name(text);
    char shortName[16];
    const size_t n = std::min(name.size(), sizeof shortName - 1);
    std::memcpy(shortName, name.data(), n);
    shortName[n] = 0;
    pthread_setname_np(pthread_self(), shortName);

    if (t_state.slot < 0) {
        const pid_t self = Gettid();
        for (size_t i = 0; i < kMaxNamedThreads; ++i) {
            pid_t expected = 0;
            if (g_names[i].tid.load(std::memory_order_relaxed) == 0
                && g_names[i].tid.compare_exchange_strong(expected, -1, std::memory_order_acquire)) {
                t_state.slot = static_cast<int>(i);
                CopyName(g_names[i].name, name);
                g_names[i].tid.store(self, std::memory_order_release);
                break;
            }
        }
    } else {
        NameSlot& slot = g_names[t_state.slot];
        const pid_t self = slot.tid.exchange(-1, std::memory_order_acquire);
        CopyName(slot.name, name);
        slot.tid.store(self, std::memory_order_release);
    }
    EnsureAltStack();
}

std::string CurrentThreadName()
{
    return t_state.slot < 0 ? std::string() : std::string(g_names[t_state.slot].name);
}

} // namespace os
