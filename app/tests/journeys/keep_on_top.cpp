// Keep on top ("항상 위에 표시"), ticked in the settings: the main window stays above
// other windows when it comes back from the tray, and the program's own windows that the
// main window would cover (a dialog of a chat, a chat at its saved place, the file
// windows) show beside or above it.
#include "app/testing/journey_steps.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The settings window's first page: the box "항상 위에 표시" and the OK button.
const Box kTopWindowBox { 148, 152, 16, 16 };
constexpr int kOkX = 260, kOkY = 399;
constexpr char kAbove[] = "_NET_WM_STATE_ABOVE";
// The chat window's file button, from its left and bottom edges, and a point on its header,
// which drags the window.
constexpr int kFileButtonX = 159, kFileButtonBottomGap = 114;
constexpr int kChatHeaderX = 200, kChatHeaderY = 48;
constexpr char kChatTitle[] = "하늘@젤보님과의 대화창";

bool Ticked(const Picture& settings)
{
    const Box inside { kTopWindowBox.x + 4, kTopWindowBox.y + 4, kTopWindowBox.width - 8, kTopWindowBox.height - 8 };
    return settings.Coloured(inside) > inside.width * inside.height / 3;
}

class KeepOnTopJourney : public DemoJourney {
protected:
    explicit KeepOnTopJourney(zqtest::JourneyDesktop::Options options = {})
        : DemoJourney(options)
    {
    }

    // Ticks "항상 위에 표시" in the settings and confirms with OK.
    bool TurnKeepOnTopOn(const ShownWindow& main)
    {
        Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
        const ShownWindow settings = WaitForPaintedWindow("환경 설정");
        if (!settings)
            return false;
        Click(settings, kTopWindowBox.x + 8, kTopWindowBox.y + 8);
        if (!WaitFor(settings, "the box ticked", Ticked))
            return false;
        Shot(settings, "keep-on-top-ticked");
        Click(settings, kOkX, kOkY);
        return WaitForWindowGone("환경 설정");
    }

    // Opens the chat with the online friend "하늘" from the open friend list: its window,
    // painted.
    ShownWindow OpenChat(const ShownWindow& main)
    {
        const std::optional<Box> row = Settled(main).Find(u"하늘", kOnlineFriendFont);
        if (!row)
            return {};
        DoubleClick(main, row->x + row->width / 2, row->y + row->height / 2);
        return WaitForPaintedWindow(kChatTitle);
    }

    // Whether the first window shows above the second (both shown).
    bool Above(const std::string& upper, const std::string& lower)
    {
        const std::vector<std::string> titles = Titles();
        const auto top = std::find(titles.begin(), titles.end(), upper);
        const auto bottom = std::find(titles.begin(), titles.end(), lower);
        return top != titles.end() && bottom != titles.end() && top < bottom;
    }

    // Neither file window shares a pixel with the main window (which would cover the
    // receive window's buttons).
    void ExpectBesideTheMainWindow(const ShownWindow& main, const FileWindows& files, const std::string& picture)
    {
        const Box mainAt = WhereIs(main).value_or(main.rect);
        for (const ShownWindow& window : { files.sending, files.receiving }) {
            const Box at = WhereIs(window).value_or(window.rect);
            EXPECT_FALSE(at.Overlaps(mainAt)) << "a file window at " << at.x << "," << at.y << " " << at.width << "x"
                                              << at.height << ", the main window at " << mainAt.x << "," << mainAt.y
                                              << " " << mainAt.width << "x" << mainAt.height;
        }
        SaveScreen(picture);
    }

    bool KeptAbove(const ShownWindow& window)
    {
        const std::vector<std::string> states = WindowStates(window);
        return std::find(states.begin(), states.end(), kAbove) != states.end();
    }
};

class KeepOnTopWithTrayJourney : public KeepOnTopJourney {
protected:
    KeepOnTopWithTrayJourney()
        : KeepOnTopJourney(zqtest::JourneyDesktop::Options { .tray = true })
    {
    }
};

// Hidden to the tray (by the close button, by Escape) and brought back from its icon (a
// double click, the menu's "열기"), the main window is kept above as before, each time.
TEST_F(KeepOnTopWithTrayJourney, TheMainWindowStaysOnTopAfterTheTray)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnKeepOnTopOn(main));
    EXPECT_TRUE(WaitUntil("the main window kept above", [&] { return KeptAbove(main); }));
    const ShownWindow tray = WaitForWindow("panel");
    ASSERT_TRUE(tray);
    ASSERT_TRUE(
        WaitFor(tray, "the program's icon in the tray", [](const Picture& p) { return p.Coloured(p.Whole()) > 20; }));

    for (const bool byEscape : { false, true }) {
        SCOPED_TRACE(byEscape ? "hidden by Escape" : "hidden by the close button");
        ASSERT_TRUE(CloseMainWindow(main, byEscape));
        if (byEscape) {
            OpenTrayMenu(tray);
            ASSERT_TRUE(ChooseFromMenu(u"열기"));
        } else {
            DoubleClick(tray, tray.rect.width / 2, tray.rect.height / 2);
        }
        const ShownWindow back = WaitForPaintedWindow("ZelvoQuil");
        ASSERT_TRUE(back);
        EXPECT_TRUE(WaitUntil("the main window kept above once back", [&] { return KeptAbove(back); }));
        Shot(back, byEscape ? "back-after-escape" : "back-after-close");
    }
}

// With the main window kept above, the program's own windows are not lost under it: the
// file chooser a chat opens shows above the main window, and a chat opened again where the
// last one was left, partly under the main window, opens beside it instead.
TEST_F(KeepOnTopJourney, TheMainWindowCoversNoneOfTheProgramsOwnWindows)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main)); // the first login shows the farm
    ASSERT_TRUE(TurnKeepOnTopOn(main));
    ASSERT_TRUE(OpenFriendList(main));
    ShownWindow chat = OpenChat(main);
    ASSERT_TRUE(chat);

    Click(chat, kFileButtonX, chat.rect.height - kFileButtonBottomGap);
    const ShownWindow chooser = WaitForPaintedWindow("보낼 파일 선택");
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(WaitUntil("the chooser above the main window", [&] { return Above(chooser.title, "ZelvoQuil"); }));
    Shot(Screen(), "chooser-above-the-main-window");
    Key("Escape");
    ASSERT_TRUE(WaitForWindowGone(chooser.title));

    // Pulled by its header halfway under the main window, closed, and opened again.
    const Box mainAt = WhereIs(main).value_or(main.rect);
    const int pull = chat.rect.x - (mainAt.x + mainAt.width / 2);
    Drag(chat, kChatHeaderX, kChatHeaderY, kChatHeaderX - pull, kChatHeaderY);
    ASSERT_TRUE(WaitUntil("the chat partly under the main window",
        [&] { return WhereIs(chat).value_or(Box {}).Overlaps(WhereIs(main).value_or(mainAt)); }));
    Shot(Screen(), "chat-left-under-the-main-window");
    Key("Escape");
    ASSERT_TRUE(WaitForWindowGone(kChatTitle));
    chat = OpenChat(main);
    ASSERT_TRUE(chat);
    const Box chatAt = WhereIs(chat).value_or(chat.rect);
    EXPECT_FALSE(chatAt.Overlaps(WhereIs(main).value_or(mainAt)))
        << "the chat at " << chatAt.x << "," << chatAt.y << " " << chatAt.width << "x" << chatAt.height
        << ", the main window at " << mainAt.x << "," << mainAt.y << " " << mainAt.width << "x" << mainAt.height;
    Shot(Screen(), "chat-opened-beside");
}

// The file windows, which are never kept above, open beside the main window kept above
// rather than under it, where it would cover their buttons: the send window and the receive
// window of the friend's offer, a step aside from the send window; where the main window
// stands (in the middle as it starts, or right of the middle, where only its left side has
// room for them).
TEST_F(KeepOnTopJourney, TheFileWindowsOpenBesideTheMainWindow)
{
    const std::filesystem::path file = Home() / "outbox" / "map.txt";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "the way to the farm\n";

    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(TurnKeepOnTopOn(main));
    ASSERT_TRUE(OpenFriendList(main));
    ASSERT_TRUE(SendFileFromFriendMenu(main, file));
    const FileWindows files = WaitForSendAndOffer();
    ASSERT_TRUE(files.sending && files.receiving);
    ExpectBesideTheMainWindow(main, files, "file-windows-beside-the-main-window");
}

TEST_F(KeepOnTopJourney, TheFileWindowsOpenOnTheSideThatHasRoom)
{
    const std::filesystem::path file = Home() / "outbox" / "map.txt";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "the way to the farm\n";

    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(TurnKeepOnTopOn(main));
    // Right of the middle, far enough that a file window fits only on its left.
    const Box screen = Screen().rect;
    const Box start = WhereIs(main).value_or(main.rect);
    ASSERT_TRUE(MoveMainWindow(main, screen.width / 2 + 60 - start.x, 0));
    ASSERT_TRUE(OpenFriendList(main));
    ASSERT_TRUE(SendFileFromFriendMenu(main, file));
    const FileWindows files = WaitForSendAndOffer();
    ASSERT_TRUE(files.sending && files.receiving);
    const Box mainAt = WhereIs(main).value_or(main.rect);
    ASSERT_GT(mainAt.Right() + files.sending.rect.width, screen.Right()) << "no room right of the main window";
    ExpectBesideTheMainWindow(main, files, "file-windows-left-of-the-main-window");
}

} // namespace
