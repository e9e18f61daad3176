#include "os/display/display.h"
#include "os/shell/file_dialog.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("ZQ_DISPLAY", "desktop", 1);
            os::StartChosenDisplay();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "^zelvoquil: no desktop to show windows on: .*DISPLAY.*\n$");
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
