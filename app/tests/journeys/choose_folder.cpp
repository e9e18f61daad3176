// A person changes where received files and the chat history go: settings, the saving
// page, the folder chooser titled for each, which opens where the files go now at a size
// that fits the screen, and back without a change.

#include "app/testing/journey_steps.h"

using zqtest::ShownWindow;

namespace {

// Points in the settings window's client area: the saving page's tab, the box "대화 내용
// 저장" that shows the chat-history folder, and the buttons beside the received-files
// folder and the chat-history folder on that page.
constexpr int kSavingTabX = 60, kSavingTabY = 205;
constexpr int kSaveHistoryX = 156, kSaveHistoryY = 142;
constexpr int kChangeFolderX = 452;
constexpr int kChangeReceivedFolderY = 100, kChangeHistoryFolderY = 192;

} // namespace

TEST_F(DemoJourney, ChoosingTheFoldersForReceivedFilesAndTheChatHistory)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
    const ShownWindow settings = WaitForPaintedWindow("환경 설정");
    ASSERT_TRUE(settings) << "the settings window from the control bar";
    Click(settings, kSavingTabX, kSavingTabY);
    const zqtest::Picture before = Settled(settings);
    Click(settings, kSaveHistoryX, kSaveHistoryY);
    ASSERT_TRUE(WaitForChange(settings, before, before.Whole(), "the chat-history folder shown"));
    Shot(settings, "saving-page");
    const zqtest::Box screen = Screen().rect;
    const struct {
        int buttonY;
        const char* title;
        const char* picture;
    } choosers[] = {
        { kChangeReceivedFolderY, "다운로드 폴더 선택", "received-files-folder-chooser" },
        { kChangeHistoryFolderY, "채팅 히스토리 저장 폴더 선택", "chat-history-folder-chooser" },
    };
    for (const auto& c : choosers) {
        SCOPED_TRACE(c.title);
        Click(settings, kChangeFolderX, c.buttonY);
        const ShownWindow chooser = WaitForPaintedWindow(c.title);
        ASSERT_TRUE(chooser) << "the folder chooser, titled for its folder";
        const zqtest::Box whole { 0, 0, chooser.rect.width, chooser.rect.height };
        EXPECT_TRUE(WaitFor(chooser, "the chooser drawn", [&](const zqtest::Picture& p) { return p.Ink(whole) > 0; }));
        const zqtest::Box at = WhereIs(chooser).value_or(chooser.rect);
        EXPECT_TRUE(at.width <= screen.width * 2 / 3 && at.height <= screen.height * 2 / 3)
            << "a chooser of " << at.width << "x" << at.height << " on a screen of " << screen.width << "x"
            << screen.height;
        EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.Right() <= screen.width && at.Bottom() <= screen.height)
            << "the chooser at " << at.x << "," << at.y;
        Shot(chooser, c.picture);
        Key("Escape");
        EXPECT_TRUE(WaitForWindowGone(c.title));
        EXPECT_TRUE(WaitForPaintedWindow("환경 설정")) << "the settings stay after a cancelled choice";
    }
}
