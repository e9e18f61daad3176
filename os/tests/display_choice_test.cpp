#include "os/display/desktop_display.h"
#include "os/display/display.h"
#include "os/display/gtk_thread.h"
#include "os/shell/file_dialog.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using zqtest::ScopedEnv;

TEST(DisplayChoice, TheSettingFirstThenWhetherADisplayIsSet)
{
    using K = os::DisplayKind;
    struct Case {
        std::optional<std::string> chosen, x11, wayland;
        K expected;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt, std::nullopt, K::Headless },
        { std::nullopt, ":0", std::nullopt, K::Desktop },
        { std::nullopt, std::nullopt, "wayland-0", K::Desktop },
        { std::nullopt, "", std::nullopt, K::Headless }, // set but empty
        { "headless", ":0", std::nullopt, K::Headless },
        { "desktop", std::nullopt, std::nullopt, K::Desktop },
    };
    for (const Case& c : cases) {
        ScopedEnv chosen("ZQ_DISPLAY", c.chosen), x11("DISPLAY", c.x11), wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(os::ChosenDisplayKind(), c.expected) << c.chosen.value_or("-") << " " << c.x11.value_or("-");
    }
}

TEST(DisplayChoice, TheDesktopAskedForWithoutADisplaySaysSoAndEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            zqtest::SetEnv("DISPLAY", std::nullopt);
            zqtest::SetEnv("WAYLAND_DISPLAY", std::nullopt);
            zqtest::SetEnv("ZQ_DISPLAY", "desktop");
            os::StartChosenDisplay();
            std::exit(os::FinishChosenDisplay() || os::FinishChosenDisplay() ? 0 : 1); // said once
        },
        ::testing::ExitedWithCode(1), "^zelvoquil: no desktop to show windows on: .*DISPLAY.*\n$");
}

// The desktop opens beside the caller; whoever asks for the display meanwhile waits for
// it and is never handed the headless one. Once GTK is up, GL's switch is gone from the
// environment that children inherit.
TEST(DisplayChoice, TheDesktopBeingOpenedIsWaitedFor)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool glSwitchGiven = std::getenv("GDK_GL") != nullptr;
            os::gtk::DisableGl();
            zqtest::SetEnv("ZQ_DISPLAY", "desktop");
            os::StartChosenDisplay();
            os::Display* other = nullptr;
            std::thread asking([&] { other = &os::CurrentDisplay(); });
            const bool desktop = dynamic_cast<os::DesktopDisplay*>(&os::CurrentDisplay()) != nullptr;
            asking.join();
            const bool same = other == &os::CurrentDisplay();
            const bool opened = os::FinishChosenDisplay();
            const bool glSwitchGone = glSwitchGiven || !std::getenv("GDK_GL");
            std::exit(desktop && same && opened && glSwitchGone ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// With no session bus to be found (none given, none at its standard place), GTK starts
// without forking to launch one for its accessibility bridge, and the bridge's switch is
// gone from the environment that children inherit.
TEST(DisplayChoice, GtkStartsWithoutForkingWhenNoSessionBusIsKnown)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    zqtest::TempHome runtime; // an empty runtime folder: no session bus there
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<int> forks { 0 };
            pthread_atfork([] { ++forks; }, nullptr, nullptr);
            for (const char* name : { "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE" })
                zqtest::SetEnv(name, std::nullopt);
            zqtest::SetEnv("XDG_RUNTIME_DIR", runtime.Path().string());
            os::gtk::DisableGl();
            os::gtk::DeferAccessibilityBridge();
            const bool opened = os::gtk::StartGtkThread();
            const bool switchGone = !std::getenv("NO_AT_BRIDGE");
            std::exit(opened && forks == 0 && switchGone ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// A thread waiting for the GTK thread as the program ends hears that its function was
// dropped with the rest of the queue, and does not wait for ever.
TEST(GtkThread, ACallDroppedAtExitIsAnswered)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            os::gtk::DisableGl();
            if (!os::gtk::StartGtkThread())
                std::exit(3);
            // Never destroyed: the threads below may still use it as the process ends.
            struct Shared {
                std::mutex lock;
                std::condition_variable changed;
                bool busy { false };
                bool release { false };
                bool answered { false };
                bool ran { false };
                std::atomic<pid_t> caller { 0 };
            };
            static Shared* shared = new Shared;
            // The GTK thread is kept busy, so that the call waits in its queue.
            os::gtk::RunOnGtkThread([] {
                std::unique_lock lock(shared->lock);
                shared->busy = true;
                shared->changed.notify_all();
                shared->changed.wait(lock, [] { return shared->release; });
            });
            {
                std::unique_lock lock(shared->lock);
                if (!shared->changed.wait_for(lock, std::chrono::seconds(30), [] { return shared->busy; }))
                    std::exit(6);
            }
            std::thread([] {
                shared->caller = gettid();
                const bool ran = os::gtk::CallOnGtkThread([] {});
                std::lock_guard lock(shared->lock);
                shared->ran = ran;
                shared->answered = true;
                shared->changed.notify_all();
            }).detach();
            // Once the caller sleeps its function is queued.
            for (int i = 0; i < 3000; ++i) {
                if (const pid_t caller = shared->caller) {
                    std::ifstream stat("/proc/self/task/" + std::to_string(caller) + "/stat");
                    std::string line;
                    std::getline(stat, line);
                    const size_t state = line.rfind(')') + 2;
                    if (state < line.size() && line[state] == 'S')
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The GTK thread may end once the caller has its answer (the function did not
            // run); a caller left waiting ends the process instead.
            std::thread([] {
                std::unique_lock lock(shared->lock);
                if (!shared->changed.wait_for(lock, std::chrono::seconds(30), [] { return shared->answered; }))
                    _exit(4);
                if (shared->ran)
                    _exit(5);
                shared->release = true;
                shared->changed.notify_all();
            }).detach();
            std::exit(0); // stops the GTK thread, dropping what is still queued
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FileDialog, ScriptedAnswersWithoutADisplay)
{
    EXPECT_TRUE(os::ShowFileDialog({}).empty()); // nothing can be shown: nothing chosen
    std::vector<os::FileDialogKind> asked;
    auto previous = os::SetFileDialogHandler([&](const os::FileDialogRequest& request) {
        asked.push_back(request.kind);
        return std::vector<std::u16string> { u"/tmp/" + request.fileName };
    });
    os::FileDialogRequest save;
    save.kind = os::FileDialogKind::Save;
    save.fileName = u"대화.txt";
    EXPECT_EQ(os::ShowFileDialog(save), (std::vector<std::u16string> { u"/tmp/대화.txt" }));
    EXPECT_EQ(asked, (std::vector<os::FileDialogKind> { os::FileDialogKind::Save }));
    os::SetFileDialogHandler(previous);
}

} // namespace
