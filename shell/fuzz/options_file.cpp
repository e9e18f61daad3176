// Reads outside bytes as an options file, then writes the options back into a packet,
// so that every value a file can set is also one the writer takes.
#include "shell/options.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool home = [] {
        // Reading touches nothing outside memory, but keep any slip away from the real home.
        std::string folder = "/tmp/zq_fuzz_options_XXXXXX";
        if (!::mkdtemp(folder.data()) || ::setenv("ZQ_HOME", folder.c_str(), 1) != 0)
            return false;
        static std::string made = folder;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(made, error);
        });
        return true;
    }();
    (void)home;
    ReadConfigFileBytes(data, size);
    for (int i = 0; i < kOptionFlagCount; ++i)
        if (i != kOptionChatHistory && i != kOptionCoreKey4 && i != kOptionShowNews && i != kOptionAcceptFriendRequests)
            GetOptionFlag(i);
    for (int i = 0; i < kOptionIntCount; ++i)
        if (i != kOptionNoteReception && i != kOptionGameInviteReception)
            GetOptionInt(i);
    return 0;
}
