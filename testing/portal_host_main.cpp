// portal_host CONTENT PICTURES
//
// The demo's local portal host (portal_host.h): serves the site of CONTENT (with the
// pictures drawn into PICTURES) on 127.0.0.1 at a free port, prints the settings that
// point the program at it, one NAME=VALUE a line and an empty line after them, and serves
// until it is told to end (SIGTERM, SIGINT, SIGHUP) or the process that started it ends.
#include "testing/portal_host.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: portal_host CONTENT PICTURES\n", stderr);
        return 2;
    }
    // Ends with whoever started it, should that end without ending us.
    const pid_t starter = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != starter)
        return 0;

    // The end signals are taken here, on this thread, before any other thread exists.
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    zqtest::PortalSite site;
    std::string error;
    if (!site.Load(argv[1], argv[2], error)) {
        std::fprintf(stderr, "portal_host: %s\n", error.c_str());
        return 1;
    }
    try {
        // It serves for as long as the program runs: nobody reads what it was asked.
        zqtest::HttpServer server(zqtest::HttpRecording::CountOnly);
        site.Mount(server);
        for (const auto& [name, value] : zqtest::PortalSettings(server))
            std::printf("%s=%s\n", name.c_str(), value.c_str());
        std::printf("\n");
        std::fflush(stdout);
        int signal = 0;
        sigwait(&ending, &signal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "portal_host: %s\n", e.what());
        return 1;
    }
    return 0;
}
