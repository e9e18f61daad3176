#include "shell/crash_dump.h"

#include "os/base/process.h"
#include "os/shell/crash_handler.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "platform/install_locations.h"
#include "platform/system_info.h"

void InstallCrashHandler()
{
    os::CrashDumpTarget target;
    std::u16string common;
    if (GetSharedCommonFolder(common, false) && !common.empty())
        target.folder = std::filesystem::path(os::Utf16ToUtf8(common)) / "ExData";
    const uint64_t version = GetModuleVersion64(nullptr);
    target.namePrefix = os::Utf16ToUtf8(os::Format(u"ZVD%u_%u_%016I64X_", 2u, 2u, version));
    target.nameSuffix = ".dmp";
    target.header = os::Utf16ToUtf8(os::Format(u"ZelvoQuil %u.%u.%u.%u\nProgram: ", unsigned(version >> 48),
                        unsigned(version >> 32 & 0xFFFF), unsigned(version >> 16 & 0xFFFF), unsigned(version & 0xFFFF)))
        + os::ProgramPath().string() + "\n";
    os::InstallCrashHandler(target);
}

void SetThreadName(uint32_t threadId, const char* name)
{
    if (name && (threadId == kCurrentThread || threadId == os::CurrentThreadId()))
        os::SetCurrentThreadName(name);
}
