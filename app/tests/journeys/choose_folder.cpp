// A person changes where received files go: settings, the saving page, the folder chooser
// that opens where the files go now, and back without a change.

#include "app/testing/journey_steps.h"

using zqtest::ShownWindow;

namespace {

// Points in the settings window's client area: the saving page's tab, and the button
// beside the received-files folder on that page.
constexpr int kSavingTabX = 60, kSavingTabY = 205;
constexpr int kChangeReceivedFolderX = 452, kChangeReceivedFolderY = 100;

} // namespace

TEST_F(DemoJourney, ChoosingTheFolderForReceivedFiles)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
    const ShownWindow settings = WaitForPaintedWindow("환경 설정");
    ASSERT_TRUE(settings) << "the settings window from the control bar";
    Click(settings, kSavingTabX, kSavingTabY);
    Shot(settings, "saving-page");
    Click(settings, kChangeReceivedFolderX, kChangeReceivedFolderY);
    const ShownWindow chooser = WaitForPaintedWindow("다운로드 폴더 선택");
    ASSERT_TRUE(chooser) << "the folder chooser, titled for received files";
    const zqtest::Box whole { 0, 0, chooser.rect.width, chooser.rect.height };
    EXPECT_TRUE(WaitFor(chooser, "the chooser drawn", [&](const zqtest::Picture& p) { return p.Ink(whole) > 0; }));
    Shot(chooser, "folder-chooser");
    Key("Escape");
    EXPECT_TRUE(WaitForWindowGone("다운로드 폴더 선택"));
    EXPECT_TRUE(WaitForPaintedWindow("환경 설정")) << "the settings stay after a cancelled choice";
}
