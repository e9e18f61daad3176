#include "app/program.h"
#include "os/base/process.h"
#include "os/base/startup_trace.h"
#include "os/display/gtk_thread.h"
#include "os/shell/end_request.h"
#include "platform/system_info.h"

#include <malloc.h>

ZQ_FILE_VERSION(1, 0, 0, 1);

namespace {

// glibc gives a thread that finds every arena busy one of its own (up to eight per core),
// and an arena keeps its peak for the whole run. Each of our windows has a thread, so the
// arenas multiply with the windows opened at start-up, while the threads seldom allocate
// at the same moment. One arena for all of them: a second one held about a megabyte of
// free pages between what stays with a thousand friends shown, and start-up and a login
// into a hundred thousand friends take no longer with one.
constexpr int kMallocArenas = 1;

} // namespace

int main()
{
    // Before any thread starts, so that every thread shares the bounded arenas.
    os::TraceStartup("main");
    mallopt(M_ARENA_MAX, kMallocArenas);
    // The end signals are blocked here, and so in every thread started later, ours and the
    // libraries'; the first thread, started here, takes them (os/shell/end_request.h).
    os::HoldEndSignals();
    os::gtk::DisableGl();
    os::gtk::DeferTheme();
    os::gtk::DeferAccessibilityBridge();
    CRZProgram program(os::CommandLineArgs());
    return program.Run();
}
