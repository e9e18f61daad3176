// The main of every test program and journey.
#include "os/shell/end_request.h"
#include "testing/stack_dump.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Before any thread starts, as the program's main does: the end signals stay blocked
    // in every thread, and the program's end requests, run here, reach it as they reach
    // the program (os/shell/end_request.h).
    os::HoldEndSignals();
    testing::InitGoogleTest(&argc, argv);
    // A death test's own run is watched by the run that started it.
    if (GTEST_FLAG_GET(internal_run_death_test).empty())
        zqtest::StartWatchdog();
    return RUN_ALL_TESTS();
}
