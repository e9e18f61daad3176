// Reads outside bytes as an options file, then every option kept in memory.
#include "shell/options.h"
#include "testing/test_support.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Reading touches nothing outside memory; a home of its own keeps any slip away from the real one.
    static zqtest::TempHome home;
    ReadConfigFileBytes(data, size);
    for (int i = 0; i < kOptionFlagCount; ++i)
        if (i != kOptionChatHistory && i != kOptionCoreKey4 && i != kOptionShowNews && i != kOptionAcceptFriendRequests)
            GetOptionFlag(i);
    for (int i = 0; i < kOptionIntCount; ++i)
        if (i != kOptionNoteReception && i != kOptionGameInviteReception)
            GetOptionInt(i);
    return 0;
}
