// Windows closed by another program: a tool (xdotool windowclose) destroys the news popup's
// window, then a chat's. Each counts as closed, as if its close button had been pressed: the
// program goes on working (a chat with the same friend opens again, the menus open), says
// nothing of windows it no longer has, and its exit asks nothing about the chat that was
// open and ends the program with exit code 0.
#include "app/testing/journey_steps.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <string>

namespace {

using zqtest::Box;
using zqtest::ShownWindow;

constexpr char kNewsTitle[] = "젤보퀼 소식";
constexpr char kChatTitle[] = "하늘@젤보님과의 대화창";

class ClosedFromOutsideJourney : public DemoJourney {
protected:
    // The web host offers one hot clip, whose page the news popup shows after a login.
    void SetUp() override
    {
        DemoJourney::SetUp();
        ServeNewsClip();
    }

    // Opens the chat with the online friend "하늘" from the open friend list: its window,
    // painted.
    ShownWindow OpenChat(const ShownWindow& main)
    {
        const std::optional<Box> row = WaitForFriendInList(main, u"하늘", "the friend in the open list");
        if (!row)
            return {};
        DoubleClick(main, row->x + row->width / 2, row->y + row->height / 2);
        return WaitForPaintedWindow(kChatTitle);
    }

    // What the toolkit complains of when the program uses a window that is gone.
    bool ComplainedOfGoneWindows() const
    {
        const std::string output = ProgramOutput();
        return output.find("Gtk-CRITICAL") != std::string::npos
            || output.find("invalid unclassed pointer") != std::string::npos;
    }
};

TEST_F(ClosedFromOutsideJourney, AWindowDestroyedByAnotherProgramCountsAsClosed)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    const ShownWindow news = WaitForPaintedWindow(kNewsTitle);
    ASSERT_TRUE(news) << "the news after the login";
    DestroyFromOutside(news);
    ASSERT_TRUE(WaitForWindowGone(kNewsTitle));

    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    const ShownWindow chat = OpenChat(main);
    ASSERT_TRUE(chat);
    DestroyFromOutside(chat);
    ASSERT_TRUE(WaitForWindowGone(kChatTitle));
    SaveScreen("chat-destroyed");

    // A new chat with the same friend opens, and closes with Escape.
    const ShownWindow again = OpenChat(main);
    ASSERT_TRUE(again) << "a chat with the friend once the destroyed one is gone";
    Shot(again, "chat-again");
    Key("Escape");
    ASSERT_TRUE(WaitForWindowGone(kChatTitle));

    // The main window's menu opens; its exit asks nothing (no chat is open) and ends the
    // program.
    EXPECT_FALSE(ComplainedOfGoneWindows()) << ProgramOutput();
    EXPECT_EQ(ExitFromMainMenu(main), 0);
    EXPECT_FALSE(ComplainedOfGoneWindows()) << ProgramOutput();
}

} // namespace
