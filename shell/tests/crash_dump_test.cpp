#include "os/shell/crash_handler.h"
#include "os/text/encoding.h"
#include "platform/install_locations.h"
#include "shell/crash_dump.h"
#include "testing/test_support.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

// The crash runs in a forked child of this test, which shares its temporary home; the
// program is version 1.0.0.9 (version_files_test.cpp).
TEST(CrashDump, ACrashLeavesANamedDumpInTheSharedExDataFolder)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const bool folderExists : { false, true }) {
        zqtest::TempHome home;
        std::u16string common;
        ASSERT_TRUE(GetSharedCommonFolder(common, false));
        const std::filesystem::path folder = std::filesystem::path(os::Utf16ToUtf8(common)) / "ExData";
        if (folderExists)
            std::filesystem::create_directories(folder);
        EXPECT_EXIT(
            {
                InstallCrashHandler();
                SetThreadName(kCurrentThread, "MessageBox UI");
                raise(SIGSEGV);
            },
            testing::ExitedWithCode(os::CrashExitCode(SIGSEGV)), "");

        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(
            std::regex_match(files[0].filename().string(), std::regex("ZVD2_2_0001000000000009_[0-9A-F]{8}\\.dmp")))
            << files[0];
        std::stringstream dump;
        dump << std::ifstream(files[0]).rdbuf();
        EXPECT_EQ(dump.str().rfind("ZelvoQuil 1.0.0.9\nProgram: /", 0), 0u) << dump.str().substr(0, 200);
        EXPECT_NE(dump.str().find("\" (crashed):\n"), std::string::npos);
        EXPECT_TRUE(std::regex_search(dump.str(), std::regex("Crashed thread: [0-9]+ \"MessageBox UI\"\n")));
    }
}

} // namespace
