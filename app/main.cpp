#include "app/program.h"
#include "os/base/process.h"
#include "platform/system_info.h"

#include <malloc.h>

ZQ_FILE_VERSION(1, 0, 0, 1);

namespace {

// glibc gives a thread that finds every arena busy one of its own (up to eight per core),
// and an arena keeps its peak for the whole run. Each of our windows has a thread, so the
// arenas multiply with the windows opened at start-up, while the threads seldom allocate
// at the same moment.
constexpr int kMallocArenas = 2;
// Left to itself glibc raises the size from which a block gets pages of its own to that of
// the largest block given back (up to 32 MB), after which our window pictures, each a few
// hundred kilobytes and made anew for every frame shown, come from the arenas and leave
// holes there that the process keeps. Held at the default, they go back when freed.
constexpr int kOwnPagesFrom = 128 * 1024;

} // namespace

int main()
{
    // Before any thread starts, so that every thread shares the bounded arenas.
    mallopt(M_ARENA_MAX, kMallocArenas);
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
    CRZProgram program(os::CommandLineArgs());
    return program.Run();
}
