#pragma once

// Steps that many journeys take through the program (testing/journey.h), as a person
// takes them: where the controls are in their windows (as the skin's templates place
// them), the fonts the windows draw their texts in, and the way in as the demo account.

#include "testing/http_server.h"
#include "testing/journey.h"
#include "testing/portal_host.h"
#include "testing/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <optional>
#include <utility>

// The stand-in core's demo account.
inline constexpr char kDemoId[] = "demo";
inline constexpr char kDemoPassword[] = "zelvo1234";

// Texts as the windows draw them.
inline const os::Font kBoxTextFont { u"돋움", 13 }; // the message box's text
inline const os::Font kOnlineFriendFont { u"돋움", 11, os::FontStyleBold }; // a friend online in the list
inline const os::Font kOfflineFriendFont { u"돋움", 11 };
inline const os::Font kMenuFont { u"돋움", 11 }; // a popup menu's items
inline const os::Font kFileTitleFont { u"돋움", 12, os::FontStyleBold }; // the file windows' titles on their cards
inline const os::Font kListLabelFont { u"돋움", 11 }; // the friend list's sort labels

// The file windows' card inside their shadow: a point this far in from the window's left or
// right edge is on the card.
inline constexpr int kFileCardInset = 24;

// Points in the login window's client area: the id and password fields, the link "아이디
// 찾기".
inline constexpr int kLoginIdX = 150, kLoginIdY = 183;
inline constexpr int kLoginPasswordX = 150, kLoginPasswordY = 239;
inline constexpr int kLoginFindIdX = 68, kLoginFindIdY = 372;
// Points in the main window's client area (its card, while the friend list is closed):
// the control bar's previous-game, next-game, settings and friend-list buttons, the play
// button, and a blank place on the card.
inline constexpr int kMainPreviousGameX = 42, kMainPreviousGameY = 234;
inline constexpr int kMainNextGameX = 74, kMainNextGameY = 234;
inline constexpr int kMainSettingsButtonX = 106, kMainSettingsButtonY = 234;
inline constexpr int kMainFriendListButtonX = 138, kMainFriendListButtonY = 234;
inline constexpr int kMainPlayX = 140, kMainPlayY = 182;
inline constexpr int kMainBlankX = 250, kMainBlankY = 100;
inline constexpr int kMainCardHeight = 270; // the window grows below it while the list is open
// Where the open friend list's sort label "그룹별" stands in the main window (its top): the
// list hanging below the card, or above it.
inline constexpr int kSortLabelBelowY = 358, kSortLabelAboveY = 132;
// The main window's close button, from the card's right edge; its note button.
inline constexpr int kMainCloseFromRight = 36, kMainCloseY = 34;
inline constexpr int kMainNoteButtonX = 144, kMainNoteButtonY = 119;
// The main window's link to the chosen game's home page ("젤보 메인페이지", "바람 홈페이지"),
// which tells the game the window shows.
inline const os::Font kGameHomeFont { u"돋움", 12 };

// Whether the main window shows its friend list standing open. The list slides open (and,
// hanging below the card, overshoots and springs back) showing a picture of itself drawn
// higher than its rows stand, while its rows stand where they stand open all along: a
// click lands on the row there, not on the one the picture shows. A place read from a
// picture counts once that picture shows the sort label at its place in the open list.
inline bool ListStandsOpen(const zqtest::Picture& main)
{
    constexpr int kSlack = 2; // a font drawn a pixel apart; the list springs back 5 or more
    const std::optional<zqtest::Box> label = main.Find(u"그룹별", kListLabelFont);
    return label
        && (std::abs(label->y - kSortLabelBelowY) <= kSlack || std::abs(label->y - kSortLabelAboveY) <= kSlack);
}

// Where the program asks the portal's web host for the hot clips of the news.
constexpr char kHotClipsPath[] = "/quil/app/QuilHotClipPromotionPanelForApp.aspx";

// The news popup shows its page's text (the page's own area in the popup).
inline bool ShowsNewsPage(const zqtest::Picture& news)
{
    return news.Ink(zqtest::Box { 11, 36, 466, 188 }) > 30;
}

class DemoJourney : public zqtest::Journey {
protected:
    using zqtest::Journey::Journey;

    // The demo's portal site on the journey's server, and the program pointed at it (its
    // demo session starts a friend's game after the login). Called from SetUp.
    void ServePortalSite()
    {
        zqtest::PortalSite site;
        std::string error;
        ASSERT_TRUE(
            site.Load(zqtest::SourceDir() / "resources" / "portal", zqtest::BuildDir() / "portal_pictures", error))
            << error;
        site.Mount(PortalServer());
        for (const auto& [name, value] : zqtest::PortalSettings(PortalServer()))
            SetProgramSetting(name, value);
    }

    // The web host offers one hot clip, whose page ("이번 주 소식") the news popup shows
    // after a login. Called from SetUp, before the program starts.
    void ServeNewsClip()
    {
        zqtest::HttpServer& server = PortalServer();
        server.Route("/news.html",
            zqtest::HttpReply { 200, { { "Content-Type", "text/html; charset=utf-8" } },
                "<!DOCTYPE html><title>news</title><p>이번 주 소식</p>" });
        server.Route(kHotClipsPath,
            zqtest::HttpReply { 200, {},
                "<zelvoquil Category=\"Promotion_Hotclip\"><hotclip strLinkUrl=\"" + server.Url("/news.html")
                    + "\" dtExposeStartDate=\"2000-01-01 00:00:00\" dtExposeEndDate=\"2099-12-31 23:59:59\"/>"
                      "</zelvoquil>" });
        SetProgramSetting("ZQ_WEB_URL", server.HostPort());
    }

    // The login window of a program just started, once it has painted itself.
    zqtest::ShownWindow WaitForLogin()
    {
        zqtest::ShownWindow login = WaitForPaintedWindow("QUIL LOGIN");
        EXPECT_TRUE(login) << "the login window after start-up";
        return login;
    }

    // The login window's "아이디 찾기" page in its web dialog, once painted.
    zqtest::ShownWindow OpenFindIdDialog(const zqtest::ShownWindow& login)
    {
        Click(login, kLoginFindIdX, kLoginFindIdY);
        return WaitForPaintedWindow("아이디 찾기");
    }

    // Closes a web dialog with the close box at the right of its caption (which shows the
    // page's title): true once it is gone.
    bool CloseWebDialog(const zqtest::ShownWindow& dialog)
    {
        Click(dialog, dialog.rect.width - 12, 11);
        return WaitForWindowGone(dialog.title);
    }

    // Empties the field that has the keyboard, as a person does with the keys.
    void ClearField()
    {
        Key("End");
        for (int i = 0; i < 32; ++i)
            Key("BackSpace");
    }

    // Types the id and password into the login window and presses Return there.
    void EnterLogin(const zqtest::ShownWindow& login, const std::string& id, const std::string& password)
    {
        Click(login, kLoginIdX, kLoginIdY);
        ClearField();
        Type(id);
        Key("Tab");
        ClearField();
        Type(password);
        Key("Return");
    }

    // Starts the program and logs in as the demo account: the main window, painted.
    zqtest::ShownWindow StartAndLogIn()
    {
        StartProgram();
        const zqtest::ShownWindow login = WaitForLogin();
        if (!login)
            return {};
        EnterLogin(login, kDemoId, kDemoPassword);
        if (!WaitForWindowGone("QUIL LOGIN"))
            return {};
        return WaitForPaintedWindow("ZelvoQuil");
    }

    // Moves the main window so far, as the window manager's move does (Alt and a drag): true
    // once it stands there.
    bool MoveMainWindow(const zqtest::ShownWindow& main, int dx, int dy)
    {
        const zqtest::Box from = WhereIs(main).value_or(main.rect);
        MoveFromOutside(main, from.x + dx, from.y + dy);
        return WaitUntil("the main window moved", [&] {
            const std::optional<zqtest::Box> at = WhereIs(main);
            return at && at->x == from.x + dx && at->y == from.y + dy;
        });
    }

    // Closes the main window as a person does, with its close button or with Escape (which
    // hides it to the tray, or where there is none minimises it): true once it is gone.
    bool CloseMainWindow(const zqtest::ShownWindow& main, bool byEscape)
    {
        if (byEscape)
            Key("Escape");
        else
            Click(main, main.rect.width - kMainCloseFromRight, kMainCloseY);
        return WaitForWindowGone("ZelvoQuil");
    }

    // The note box opened from the main window's note button, painted, and where the demo's
    // unread note "내일 오후에 접속할게" shows in its list; empty when either does not.
    std::pair<zqtest::ShownWindow, std::optional<zqtest::Box>> OpenNoteBox(const zqtest::ShownWindow& main)
    {
        Click(main, kMainNoteButtonX, kMainNoteButtonY);
        const zqtest::ShownWindow box = WaitForPaintedWindow("쪽지함");
        if (!box)
            return {};
        static const os::Font kUnreadRowFont { u"돋움", 12, os::FontStyleBold };
        return { box,
            WaitForText(box, u"내일 오후에 접속할게", kUnreadRowFont, "the unread note in the received box") };
    }

    // Opens the tray icon's menu with a right click on the icon, at a place on the screen,
    // then moves the pointer on, as a person heading for the menu does: a pointer left
    // resting on the icon brings up its tooltip, which may cover the menu.
    void OpenTrayMenu(int iconX, int iconY)
    {
        ClickOnScreen(iconX, iconY, 3);
        const zqtest::Picture whole = LookAtScreen();
        MovePointer(Screen(), whole.Width() / 2, whole.Height() / 2);
    }

    // The same, for the icon in the tray's window.
    void OpenTrayMenu(const zqtest::ShownWindow& tray)
    {
        const zqtest::Box at = WhereIs(tray).value_or(tray.rect);
        OpenTrayMenu(at.x + at.width / 2, at.y + at.height / 2);
    }

    // Clicks the item of the popup menu that shows.
    bool ChooseFromMenu(std::u16string_view item)
    {
        const std::optional<zqtest::Box> at = WaitForText(Screen(), item, kMenuFont, "the menu's item");
        if (at)
            ClickOnScreen(at->x + at->width / 2, at->y + at->height / 2);
        return at.has_value();
    }

    // Sends the file to the online friend "하늘" from his menu in the open friend list, the
    // path typed into the location field of the desktop's chooser: true once the chooser
    // has gone.
    bool SendFileFromFriendMenu(const zqtest::ShownWindow& main, const std::filesystem::path& file)
    {
        const std::optional<zqtest::Box> row = WaitForFriendInList(main, u"하늘", "the friend in the open list");
        if (!row)
            return false;
        Click(main, row->x + row->width / 2, row->y + row->height / 2, 3);
        if (!ChooseFromMenu(u"파일보내기"))
            return false;
        const zqtest::ShownWindow chooser = WaitForPaintedWindow("보낼 파일 선택");
        if (!chooser)
            return false;
        const zqtest::Picture before = Settled(chooser);
        Key("ctrl+l");
        if (!WaitForChange(chooser, before, before.Whole(), "the chooser's location field"))
            return false;
        Settled(chooser);
        Type(file.string());
        Settled(chooser);
        Key("Return");
        return WaitForWindowGone("보낼 파일 선택");
    }

    // The two file windows of a file sent to a demo friend, who sends back what arrives:
    // the send window, and the receive window of the friend's offer, which opens later, a
    // step right and down from it (in front); both painted, or empty windows.
    struct FileWindows {
        zqtest::ShownWindow sending;
        zqtest::ShownWindow receiving;
    };
    FileWindows WaitForSendAndOffer()
    {
        const zqtest::ShownWindow first = WaitForPaint(WaitForWindow("파일전송"));
        const zqtest::ShownWindow second
            = first ? WaitForPaint(WaitForAnotherWindow("파일전송", { first })) : zqtest::ShownWindow {};
        if (!second)
            return {};
        // Told apart by place (their pictures overlap): the later one stands a step aside.
        if (second.rect.x + second.rect.y < first.rect.x + first.rect.y)
            return { second, first };
        return { first, second };
    }

    // Brings the send window in front of the offer that covers most of it, as a person
    // does: a click on the strip of its card that shows beside the offer.
    void BringForward(const zqtest::ShownWindow& sending, const zqtest::ShownWindow& receiving)
    {
        const zqtest::Box at = WhereIs(sending).value_or(sending.rect);
        const zqtest::Box offer = WhereIs(receiving).value_or(receiving.rect);
        const int x = at.x <= offer.x ? kFileCardInset : at.width - kFileCardInset;
        Click(sending, x, at.height / 2);
    }

    // Ends the program from the main window's menu, as a person does: its exit code.
    int ExitFromMainMenu(const zqtest::ShownWindow& main)
    {
        Click(main, kMainBlankX, kMainBlankY, 3);
        if (!ChooseFromMenu(u"ZelvoQuil 종료"))
            return -1;
        return WaitForProgramExit();
    }

    // Turns the main window to the portal's own list (after the first login it shows the
    // first game, the farm): the previous-game arrow, once. The window first turns to the
    // farm on its own, and an arrow pressed while it turns only steers that turn: the
    // press waits for the farm.
    bool TurnToPortal(const zqtest::ShownWindow& main)
    {
        if (!WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm, where the first login turns"))
            return false;
        Click(main, kMainPreviousGameX, kMainPreviousGameY);
        return WaitForText(main, u"젤보 메인페이지", kGameHomeFont, "the portal's home link").has_value();
    }

    // Opens the main window's friend list, unless it is open, and waits until it stands
    // open showing the friend online.
    bool OpenFriendList(const zqtest::ShownWindow& main, std::u16string_view onlineFriend = u"하늘")
    {
        const std::optional<zqtest::Box> at = WhereIs(main);
        if (at && at->height <= kMainCardHeight)
            Click(main, kMainFriendListButtonX, kMainFriendListButtonY);
        if (!WaitForFriendInList(main, onlineFriend, "an online friend in the open list"))
            return false;
        Settled(main);
        return true;
    }

    // Where the friend's name shows in the friend list, read from a picture of the list
    // standing open (ListStandsOpen): where a click on him lands.
    std::optional<zqtest::Box> WaitForFriendInList(const zqtest::ShownWindow& main, std::u16string_view name,
        const std::string& what, const os::Font& font = kOnlineFriendFont)
    {
        std::optional<zqtest::Box> found;
        WaitFor(main, what, [&](const zqtest::Picture& picture) {
            found = ListStandsOpen(picture) ? picture.Find(name, font) : std::nullopt;
            return found.has_value();
        });
        return found;
    }
};

// A journey whose program keeps what the stand-in core keeps (in the journey's home),
// across a restart, as it does outside the tests.
class KeptWorldJourney : public DemoJourney {
protected:
    using DemoJourney::DemoJourney;

    void SetUp() override
    {
        DemoJourney::SetUp();
        SetProgramSetting("ZQ_CORE_STORAGE", std::nullopt);
    }
};

// The lines of a text file (the stand-in core's launch log, say); none while it is not there.
inline std::vector<std::string> FileLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
