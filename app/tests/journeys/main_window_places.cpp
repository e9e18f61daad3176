// Where the main window comes back: brought back from the tray, it stands where it was
// hidden; logged out with the friend list open and logged in again, where it was; moved
// off the screen's edge to fit the friend list opened near it, back where it was once the
// list closes.
#include "app/testing/journey_steps.h"

#include <sstream>
#include <string>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The play button, which the login button takes the place of while logged out.
const Box kPlayOrLoginButton { 24, 164, 232, 34 };

std::string Place(const Box& at)
{
    std::ostringstream text;
    text << at.x << "," << at.y << " " << at.width << "x" << at.height;
    return text.str();
}

class MainWindowPlacesJourney : public DemoJourney {
protected:
    MainWindowPlacesJourney()
        : DemoJourney(zqtest::JourneyDesktop::Options { .tray = true })
    {
    }

    // The main window's top-left corner once it shows again, painted.
    std::optional<Box> WhereItComesBack()
    {
        const ShownWindow back = WaitForPaintedWindow("ZelvoQuil");
        if (!back)
            return std::nullopt;
        return WhereIs(back);
    }
};

// Hidden to the tray at a place of the user's with its friend list open (by Escape, by its
// close button) and brought back by a double click on the icon, the main window stands
// where it was hidden, each time.
TEST_F(MainWindowPlacesJourney, BackFromTheTrayWhereItWasHidden)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    const ShownWindow tray = WaitForWindow("panel");
    ASSERT_TRUE(tray);
    ASSERT_TRUE(
        WaitFor(tray, "the program's icon in the tray", [](const Picture& p) { return p.Coloured(p.Whole()) > 20; }));
    ASSERT_TRUE(MoveMainWindow(main, 200, -77));

    for (const bool byEscape : { true, false }) {
        SCOPED_TRACE(byEscape ? "hidden by Escape" : "hidden by the close button");
        const Box hidden = WhereIs(main).value_or(main.rect);
        ASSERT_TRUE(CloseMainWindow(main, byEscape));
        DoubleClick(tray, tray.rect.width / 2, tray.rect.height / 2);
        const std::optional<Box> back = WhereItComesBack();
        ASSERT_TRUE(back);
        SaveScreen(byEscape ? "back-after-escape" : "back-after-close");
        EXPECT_TRUE(back->x == hidden.x && back->y == hidden.y)
            << "hidden at " << Place(hidden) << ", back at " << Place(*back);
    }
}

// Logged out with the friend list open and logged in again, the main window stands where
// it stood.
TEST_F(MainWindowPlacesJourney, BackWhereItWasAfterALogoutAndALogin)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    const Box before = WhereIs(main).value_or(main.rect);

    const Picture loggedIn = Settled(main);
    Click(main, kMainBlankX, kMainBlankY, 3);
    ASSERT_TRUE(ChooseFromMenu(u"로그아웃"));
    ASSERT_TRUE(WaitForChange(main, loggedIn, kPlayOrLoginButton, "the login button in the play button's place"));
    const Box loggedOut = WhereIs(main).value_or(main.rect);
    Shot(main, "logged-out");
    EXPECT_TRUE(loggedOut.x == before.x && loggedOut.y == before.y)
        << "logged in at " << Place(before) << ", logged out at " << Place(loggedOut);

    Click(main, kPlayOrLoginButton.x + kPlayOrLoginButton.width / 2,
        kPlayOrLoginButton.y + kPlayOrLoginButton.height / 2);
    const ShownWindow login = WaitForLogin();
    ASSERT_TRUE(login);
    EnterLogin(login, kDemoId, kDemoPassword);
    ASSERT_TRUE(WaitForWindowGone("QUIL LOGIN"));
    const std::optional<Box> back = WhereItComesBack();
    ASSERT_TRUE(back);
    SaveScreen("logged-in-again");
    EXPECT_TRUE(back->x == before.x && back->y == before.y)
        << "logged in at " << Place(before) << ", logged out at " << Place(loggedOut) << ", back at " << Place(*back);
}

// Near the screen's bottom edge the list opening downward moves the window up, so that it
// shows whole; closed again, the window goes back down where it was.
TEST_F(MainWindowPlacesJourney, TheListNearTheEdgeMovesTheWindowOnlyWhileItIsOpen)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    const Box screen = Screen().rect;
    const Box start = WhereIs(main).value_or(main.rect);
    // The card's bottom a little above the screen's (and the tray's panel there).
    ASSERT_TRUE(MoveMainWindow(main, 0, screen.Bottom() - 100 - start.Bottom()));
    const Box placed = WhereIs(main).value_or(main.rect);

    ASSERT_TRUE(OpenFriendList(main));
    const Box open = WhereIs(main).value_or(main.rect);
    SaveScreen("list-open-near-the-edge");
    EXPECT_LT(open.y, placed.y) << "the window moved up for the list: at " << Place(open);
    EXPECT_LE(open.Bottom(), screen.Bottom()) << "the list shows whole: at " << Place(open);

    Click(main, kMainFriendListButtonX, kMainFriendListButtonY);
    ASSERT_TRUE(WaitUntil("the list closed", [&] {
        const std::optional<Box> at = WhereIs(main);
        return at && at->height <= kMainCardHeight;
    }));
    const Box closed = WhereIs(main).value_or(main.rect);
    SaveScreen("list-closed");
    EXPECT_TRUE(closed.x == placed.x && closed.y == placed.y)
        << "placed at " << Place(placed) << ", with the list at " << Place(open) << ", closed at " << Place(closed);
}

} // namespace
