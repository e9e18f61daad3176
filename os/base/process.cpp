#include "os/base/process.h"

#include <dlfcn.h>
#include <fstream>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace os {

std::filesystem::path ProgramPath()
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

std::filesystem::path ProgramFolder()
{
    return ProgramPath().parent_path();
}

std::filesystem::path OsLibraryFolder()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<const void*>(&OsLibraryFolder), &info) || !info.dli_fname)
        return {};
    std::error_code ec;
    const std::filesystem::path library = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::filesystem::path() : library.parent_path();
}

const std::vector<std::string>& CommandLineArgs()
{
    static const std::vector<std::string> args = [] {
        std::vector<std::string> out;
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string arg;
        while (std::getline(in, arg, '\0'))
            out.push_back(arg);
        return out;
    }();
    return args;
}

namespace {

// Asked on every message, so the kernel is asked once per thread; a forked child
// runs on a thread of its own id, so it asks again.
thread_local uint32_t t_threadId = 0;
void ForgetThreadId()
{
    t_threadId = 0;
}

} // namespace

uint32_t CurrentThreadId()
{
    static const bool forgetOnFork = pthread_atfork(nullptr, nullptr, ForgetThreadId) == 0;
    (void)forgetOnFork;
    if (!t_threadId)
        t_threadId = static_cast<uint32_t>(syscall(SYS_gettid));
    return t_threadId;
}

uint32_t CurrentProcessId()
{
    return static_cast<uint32_t>(getpid());
}

unsigned ProcessorCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

} // namespace os
