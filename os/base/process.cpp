#include "os/base/process.h"

#include <fstream>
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

uint32_t CurrentThreadId()
{
    // Asked on every message; the kernel is asked once per thread.
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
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
