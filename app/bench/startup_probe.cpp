// The program as a user starts it, up to the first picture of its first frame: the main
// view writes the monotonic clock's nanoseconds at that moment to the standard output and
// ends the process at once. Started by the start-up benchmark (startup.cpp).
#include "app/program.h"
#include "os/base/process.h"
#include "os/shell/end_request.h"
#include "platform/system_info.h"
#include "shell/testing/stand_in_main_view.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

ZQ_FILE_VERSION(1, 0, 0, 1);

namespace {

class ProbeProgram final : public CRZProgram {
public:
    using CRZProgram::CRZProgram;

protected:
    void RegisterViews() override
    {
        CRZProgram::RegisterViews();
        shelltest::StandInMainView::Register({ .onFirstPicture = [] {
            timespec now {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
            std::fflush(stdout);
            _exit(0);
        } });
    }
};

} // namespace

int main()
{
    os::HoldEndSignals(); // as the program's main, before any thread
    ProbeProgram program(os::CommandLineArgs());
    return program.Run();
}
