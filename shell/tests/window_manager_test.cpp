// The window manager: placement and saved positions, the hand-over of a second instance,
// the bubble and the popup menus, the openers and the modal box.
#include "client/event_handler.h"
#include "client/region_table.h"
#include "os/registry/registry.h"
#include "os/text/encoding.h"
#include "os/ui/registered_messages.h"
#include "os/ui/system.h"
#include "protocol/utility_requests.h"
#include "shell/portal_services.h"
#include "shell/process_objects.h"
#include "shell/registry_functions.h"
#include "shell/shell_services.h"
#include "shell/tests/frame_test_support.h"
#include "shell/url_table.h"
#include "skin/controls/label_ctrl.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace {

using shelltest::ShellFixture;
using shelltest::TheJournal;

CRZShellServices& Services()
{
    return CRZShellServices::GetInstance();
}

// Runs the body on a thread of its own (a frame thread of the test's making).
void OnOwnThread(const std::function<void()>& body)
{
    os::Thread thread;
    thread.Start([&] {
        // The test goes on there, owning the frames, while its own thread waits.
        const CRZFrameRegistry::TestOwnership owner;
        body();
        return 0;
    });
    thread.Join();
}

std::optional<os::Rect> StoredPos(const char16_t* name)
{
    uint8_t bytes[16] {};
    uint32_t size = sizeof(bytes);
    os::RegistryType type {};
    if (!os::RegistryStore(os::RegistryRoot::CurrentUser).QueryValue(kWindowPosKey, name, &type, bytes, &size))
        return std::nullopt;
    EXPECT_EQ(type, os::RegistryType::Binary);
    EXPECT_EQ(size, 16u);
    int32_t v[4];
    std::memcpy(v, bytes, sizeof(v));
    return os::Rect { v[0], v[1], v[2], v[3] };
}

TEST(WindowPlacement, ClampToWorkAreaEnlargesThenMovesOrFits)
{
    os::VirtualClock clock;
    os::HeadlessDisplay display(&clock); // one 1280 x 1024 monitor, a 40-pixel task bar below
    struct Case {
        os::Rect in;
        int fit;
        os::Rect out;
        bool changed;
    };
    const Case cases[] = {
        { { 100, 100, 300, 200 }, 0, { 100, 100, 450, 450 }, false }, // enlarged, still inside
        { { 1000, 800, 1350, 1150 }, 0, { 0, 0, 350, 350 }, true }, // leaves the monitor: to the origin
        { { 1000, 800, 1350, 1150 }, 1, { 930, 634, 1280, 984 }, true }, // shifted inside the work area
        { { -50, -20, 1500, 1100 }, 1, { 0, 0, 1280, 984 }, true }, // shrunk to the work area
    };
    for (const Case& c : cases) {
        os::Rect rect = c.in;
        EXPECT_EQ(ClampToWorkArea(350, 350, rect, c.fit), c.changed);
        EXPECT_EQ(rect, c.out);
    }
}

// A menu opens to the right of and below the point, and flips where it would reach the
// far edge of the monitor the point is on (not the primary one).
TEST(WindowPlacement, PopupMenusStayOnTheMonitorTheyOpenOn)
{
    os::VirtualClock clock;
    os::HeadlessDisplay display(&clock,
        { { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true }, { { 1280, 0, 2560, 1200 }, { 1280, 0, 2560, 1200 } } });
    struct Case {
        os::Point point;
        os::Point at;
    };
    const Case cases[] = {
        { { 100, 100 }, { 100, 100 } },
        { { 1200, 900 }, { 1040, 700 } }, // flips on the primary monitor
        { { 1300, 900 }, { 1300, 900 } }, // room on the second monitor, taller than the primary
        { { 2500, 1100 }, { 2340, 900 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacePopupMenu(c.point, 160, 200), c.at) << c.point.x << "," << c.point.y;
}

class WindowManagerTest : public ShellFixture {
protected:
    // Once the shown menu has faded in, Down and Return choose its first command (201 with
    // its data, see MenuOwner): the menu goes and the command reaches the main view.
    void ChooseFirstCommand(os::WindowId menuWindow)
    {
        ASSERT_TRUE(m_display.AdvanceTime(200));
        for (uint32_t key : { os::kVkDown, os::kVkReturn }) {
            m_display.KeyDown(key);
            m_display.KeyUp(key);
        }
        Settle();
        EXPECT_FALSE(os::IsWindowVisible(menuWindow));
        EXPECT_TRUE(TheJournal().Saw("main view message " + std::to_string(WM_RZ_MAINCOMMAND) + " 201 7 8"));
    }
};

// Chat, guild chat and clan chat windows share one count, one cascade and "ChatWindowPos".
TEST_F(WindowManagerTest, ChatLikeWindowsCascadeAndStoreTheirPositionOnceTheLastCloses)
{
    OnOwnThread([&] {
        CRZWindowManager& wm = Manager();
        std::vector<std::unique_ptr<CRZFrame>> frames;
        constexpr RZFrameList kLists[] = { kChatFrames, kGuildChatFrames, kClanChatFrames };
        std::map<CRZFrame*, CRZFrameRegistration> listed;
        auto open = [&](int kind, os::Rect at) -> CRZFrame* {
            std::unique_ptr<CRZFrame> frame;
            if (kind == 0)
                frame = std::make_unique<CRZChatFrame>(std::make_unique<shelltest::ChatView>());
            else if (kind == 1)
                frame = std::make_unique<CRZGuildChatFrame>(std::make_unique<shelltest::GuildChatView>());
            else
                frame = std::make_unique<CRZClanChatFrame>(std::make_unique<shelltest::ClanChatView>());
            EXPECT_NE(frame->Create(), 0u);
            os::MoveWindow(frame->GetHandle(), at);
            listed[frame.get()] = wm.Register(kLists[kind], *frame);
            frames.push_back(std::move(frame));
            return frames.back().get();
        };
        auto close = [&](CRZFrame* frame, int /* kind */) {
            os::Send(frame->GetHandle(), os::kMsgClose);
            listed.erase(frame);
        };

        // The first keeps its place, at least 350 x 350; the next ones cascade by 32.
        CRZFrame* first = open(0, { 100, 100, 300, 220 });
        EXPECT_EQ(os::GetWindowRect(first->GetHandle()), (os::Rect { 100, 100, 450, 450 }));
        CRZFrame* guild = open(1, { 700, 20, 1100, 420 });
        EXPECT_EQ(os::GetWindowRect(guild->GetHandle()), (os::Rect { 132, 132, 532, 532 }));
        CRZFrame* clan = open(2, { 0, 0, 10, 10 });
        EXPECT_EQ(os::GetWindowRect(clan->GetHandle()), (os::Rect { 164, 164, 514, 514 }));

        // Closing writes "ChatWindowPos" once, when the last one goes.
        close(first, 0);
        close(clan, 2);
        EXPECT_FALSE(StoredPos(kChatWindowPosValue));
        close(guild, 1);
        EXPECT_EQ(StoredPos(kChatWindowPosValue), (os::Rect { 132, 132, 532, 532 }));

        // A note box placed at the bottom right: the next chats cascade from its corner,
        // until one would leave the monitor and goes to the origin.
        SetNoteBoxRect(1000, 700, 1750, 1150);
        CRZNoteBoxFrame box(std::make_unique<shelltest::NoteBoxView>());
        ASSERT_NE(box.Create(), 0u);
        wm.PlaceNoteBox(&box);
        EXPECT_EQ(os::GetWindowRect(box.GetHandle()), (os::Rect { 530, 534, 1280, 984 }));
        // The first takes the stored position (fitted); the next cascade.
        CRZFrame* a = open(0, { 0, 0, 350, 350 });
        EXPECT_EQ(os::GetWindowRect(a->GetHandle()), (os::Rect { 132, 132, 532, 532 }));
        CRZFrame* b = open(0, { 0, 0, 350, 350 });
        EXPECT_EQ(os::GetWindowRect(b->GetHandle()), (os::Rect { 164, 164, 514, 514 }));
        wm.PlaceNoteBox(&box);
        CRZFrame* c = open(1, { 0, 0, 350, 350 });
        EXPECT_EQ(os::GetWindowRect(c->GetHandle()), (os::Rect { 562, 566, 912, 916 }));
        CRZFrame* d = open(2, { 0, 0, 350, 350 });
        EXPECT_EQ(os::GetWindowRect(d->GetHandle()), (os::Rect { 594, 598, 944, 948 }));
        CRZFrame* e = open(0, { 0, 0, 350, 350 });
        EXPECT_EQ(os::GetWindowRect(e->GetHandle()), (os::Rect { 626, 630, 976, 980 }));
        CRZFrame* f = open(0, { 0, 0, 350, 350 });
        EXPECT_EQ(os::GetWindowRect(f->GetHandle()), (os::Rect { 0, 0, 350, 350 }));
        close(a, 0);
        close(b, 0);
        close(c, 1);
        close(d, 2);
        close(e, 0);
        // The last one's rectangle is the one stored before: nothing is written.
        os::RegistryStore(os::RegistryRoot::CurrentUser).DeleteValue(kWindowPosKey, kChatWindowPosValue);
        os::MoveWindow(f->GetHandle(), { 132, 132, 532, 532 });
        close(f, 0);
        EXPECT_FALSE(StoredPos(kChatWindowPosValue));
        os::Send(box.GetHandle(), os::kMsgClose);
        for (auto& frame : frames)
            EXPECT_EQ(frame->GetHandle(), 0u);
    });
}

// A chat window never placed before, with no main window shown, opens in the middle of
// the monitor, not in its corner; windows centred on the same place (a file sent and one
// received, two boxes) step aside rather than hide one another whole.
TEST_F(WindowManagerTest, NoWindowOpensInTheCornerOrExactlyOverAnother)
{
    OnOwnThread([&] {
        CRZChatFrame chat(std::make_unique<shelltest::ChatView>());
        ASSERT_NE(chat.Create(), 0u);
        os::MoveWindow(chat.GetHandle(), { 0, 0, 0, 0 });
        CRZFrameRegistration listed = Manager().Register(kChatFrames, chat);
        EXPECT_EQ(os::GetWindowRect(chat.GetHandle()), (os::Rect { 465, 317, 815, 667 })) << "work area 1280 x 984";

        std::vector<std::unique_ptr<CRZFileFrame>> files;
        std::vector<os::Rect> places;
        for (int i = 0; i < 3; ++i) {
            files.push_back(std::make_unique<CRZFileFrame>(std::make_unique<shelltest::FileView>()));
            const os::WindowId window = files.back()->Create();
            ASSERT_NE(window, 0u);
            os::MoveWindow(window, { 0, 0, 300, 200 });
            CenterOnOwnerOrMonitor(window, chat.GetHandle(), RZCentring::kCursorMonitor);
            os::ShowWindow(window, os::ShowCommand::ShowNoActivate);
            places.push_back(os::GetWindowRect(window));
        }
        // Centred on the chat window (which is hidden: on the cursor's monitor).
        EXPECT_EQ(places[0], (os::Rect { 490, 392, 790, 592 }));
        EXPECT_EQ(places[1], places[0].Offset(32, 32));
        EXPECT_EQ(places[2], places[0].Offset(64, 64));
        // A taller one centred there would hold each of them whole: it steps past them all.
        files.push_back(std::make_unique<CRZFileFrame>(std::make_unique<shelltest::FileView>()));
        const os::WindowId taller = files.back()->Create();
        ASSERT_NE(taller, 0u);
        os::MoveWindow(taller, { 0, 0, 300, 230 });
        CenterOnOwnerOrMonitor(taller, chat.GetHandle(), RZCentring::kCursorMonitor);
        EXPECT_EQ(os::GetWindowRect(taller), (os::Rect { 490, 377, 790, 607 }).Offset(96, 96));
        for (auto& file : files)
            os::Send(file->GetHandle(), os::kMsgClose);
        listed.Release();
        os::Send(chat.GetHandle(), os::kMsgClose);
    });
}

// A chat or note window never placed before opens beside the main window: right of it
// when there is room in the work area (1280 x 984), else left of it, level with its top
// as far as the area allows; in the middle when neither side has room.
TEST_F(WindowManagerTest, AWindowNeverPlacedOpensBesideTheMainWindow)
{
    Start();
    const os::WindowId main = MainWindow();
    ASSERT_NE(main, 0u);
    struct Case {
        os::Rect main;
        os::Rect beside;
    };
    const Case cases[] = {
        { { 100, 100, 400, 600 }, { 400, 100, 750, 450 } }, // right
        { { 900, 50, 1200, 550 }, { 550, 50, 900, 400 } }, // left: no room right
        { { 100, 700, 400, 980 }, { 400, 634, 750, 984 } }, // right, raised into the area
        { { 300, 100, 1000, 600 }, { 465, 317, 815, 667 } }, // no room either side: the middle
    };
    for (const Case& c : cases) {
        os::Rect beside;
        os::RunOnOwnerThread(main, [&] {
            os::MoveWindow(main, c.main);
            beside = BesideMainWindow(350, 350);
        });
        EXPECT_EQ(beside, c.beside) << "main window at " << c.main.left << "," << c.main.top;
    }
}

// Two windows moved beside the main window one after the other (a file sent, then the
// friend's offer) stand on the side that has room, the second a step further from the main
// window than the first, neither over the main window; where neither side has room, they
// stay.
TEST_F(WindowManagerTest, AWindowFollowingAnotherBesideTheMainWindowStepsAwayFromIt)
{
    Start();
    const os::WindowId main = MainWindow();
    ASSERT_NE(main, 0u);
    struct Case {
        os::Rect main;
        bool moved;
        os::Rect first;
        os::Rect second;
    };
    const Case cases[] = {
        { { 100, 100, 400, 600 }, true, { 400, 100, 750, 450 }, { 432, 132, 782, 482 } }, // right
        { { 900, 50, 1200, 550 }, true, { 550, 50, 900, 400 }, { 518, 82, 868, 432 } }, // left: no room right
        { { 300, 100, 1000, 600 }, false, { 10, 20, 360, 370 }, { 42, 52, 392, 402 } }, // no room either side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "main window at " << c.main.left << "," << c.main.top);
        os::RunOnOwnerThread(main, [&] { os::MoveWindow(main, c.main); });
        OnOwnThread([&] {
            CRZFileFrame sending(std::make_unique<shelltest::FileView>());
            CRZFileFrame receiving(std::make_unique<shelltest::FileView>());
            ASSERT_NE(sending.Create(), 0u);
            ASSERT_NE(receiving.Create(), 0u);
            os::MoveWindow(sending.GetHandle(), { 10, 20, 360, 370 });
            os::MoveWindow(receiving.GetHandle(), { 42, 52, 392, 402 });
            EXPECT_EQ(MoveBesideMainWindow(sending.GetHandle()), c.moved);
            os::ShowWindow(sending.GetHandle(), os::ShowCommand::ShowNoActivate);
            EXPECT_EQ(MoveBesideMainWindow(receiving.GetHandle()), c.moved);
            EXPECT_EQ(os::GetWindowRect(sending.GetHandle()), c.first);
            EXPECT_EQ(os::GetWindowRect(receiving.GetHandle()), c.second);
            os::Send(receiving.GetHandle(), os::kMsgClose);
            os::Send(sending.GetHandle(), os::kMsgClose);
        });
    }
}

// A chat opened where the last one was left, which the main window kept above would cover
// in part, opens beside the main window instead; in front of a main window of the normal
// band, or clear of it, it keeps its place.
TEST_F(WindowManagerTest, AChatThatTheMainWindowKeptAboveWouldCoverOpensBesideIt)
{
    Start();
    const os::WindowId main = MainWindow();
    ASSERT_NE(main, 0u);
    struct Case {
        os::ZBand band;
        os::Rect stored;
        os::Rect placed;
    };
    const Case cases[] = {
        { os::ZBand::Topmost, { 300, 200, 650, 550 }, { 400, 100, 750, 450 } }, // under it: beside
        { os::ZBand::Normal, { 300, 200, 650, 550 }, { 300, 200, 650, 550 } }, // in front of it
        { os::ZBand::Topmost, { 500, 200, 850, 550 }, { 500, 200, 850, 550 } }, // clear of it
    };
    for (const Case& c : cases) {
        os::RunOnOwnerThread(main, [&] {
            os::MoveWindow(main, { 100, 100, 400, 600 });
            os::SetZBand(main, c.band);
        });
        // Little-endian left, top, right, bottom.
        uint8_t bytes[16];
        const int32_t values[4] = { c.stored.left, c.stored.top, c.stored.right, c.stored.bottom };
        std::memcpy(bytes, values, sizeof(bytes));
        RegWriteTyped(os::RegistryRoot::CurrentUser, kWindowPosKey, kChatWindowPosValue, os::RegistryType::Binary,
            bytes, sizeof(bytes));
        OnOwnThread([&] {
            CRZChatFrame chat(std::make_unique<shelltest::ChatView>());
            ASSERT_NE(chat.Create(), 0u);
            {
                const CRZFrameRegistration listed = Manager().Register(kChatFrames, chat);
                EXPECT_EQ(os::GetWindowRect(chat.GetHandle()), c.placed)
                    << "stored at " << c.stored.left << "," << c.stored.top
                    << (c.band == os::ZBand::Topmost ? ", main window kept above" : "");
            }
            os::Send(chat.GetHandle(), os::kMsgClose);
        });
    }
}

// A second instance's hand-over: the login view, else the settings, else the main view.
TEST_F(WindowManagerTest, ASecondInstanceBringsTheLoginTheSettingsOrTheMainWindowForward)
{
    Start();
    // The main thread takes the event before the message that follows it.
    auto forward = [this] {
        m_forward.Set();
        os::PostToThread(GetMainThreadId(), os::kMsgNull);
        Settle();
    };
    const std::string loginForward = "login view message " + std::to_string(GetLoginForwardMessage());
    const std::string quilForward = "main view message " + std::to_string(GetQuilForwardMessage()) + " 0";
    forward();
    EXPECT_TRUE(TheJournal().Saw(quilForward));

    Manager().OpenLogin(1);
    Settle();
    EXPECT_FALSE(os::IsWindowVisible(MainWindow()));
    forward();
    EXPECT_TRUE(TheJournal().Saw(loginForward));

    Manager().CloseLogin(false);
    PostOpenFrame(RZFRAME_CONFIG);
    Settle();
    ASSERT_NE(Manager().GetConfigFrame(), nullptr);
    os::SetForegroundWindow(MainWindow());
    forward();
    EXPECT_EQ(os::GetForegroundWindow(), Manager().GetConfigFrame()->GetHandle());
    // Different names, different numbers, the same in every process.
    EXPECT_NE(GetLoginForwardMessage(), GetQuilForwardMessage());
    EXPECT_EQ(GetTaskbarCreatedMessage(), os::kMsgTaskbarCreated);
    // Registered before the program's entry; names are compared without case.
    EXPECT_EQ(os::RegisterWindowMessage(u"loginforward"), GetLoginForwardMessage());
    EXPECT_EQ(os::RegisterWindowMessage(u"QUILFORWARD"), GetQuilForwardMessage());
}

TEST_F(WindowManagerTest, TheBubbleShowsUserInformationOrHelpAndGivesWayToMenus)
{
    Start();
    CRZBubbleFrame* bubble = Services().GetBubbleFrame();
    ASSERT_NE(bubble, nullptr);
    const os::WindowId window = bubble->GetHandle();
    // From another thread than the bubble's: it is shown on its own thread.
    EXPECT_EQ(Services().TryShowBubble(u"~abc", 300, 200, MainWindow()), 1);
    EXPECT_TRUE(Services().IsBubbleVisible());
    CSkinBubbleInfoPane* info = bubble->GetView()->GetBubbleInfoPane();
    CSkinBubblePane* help = bubble->GetView()->GetBubblePane();
    ASSERT_TRUE(info && help);
    std::u16string shown;
    os::RunOnOwnerThread(window, [&] {
        EXPECT_TRUE(info->IsShown());
        EXPECT_FALSE(help->IsShown());
        static_cast<CSkinTextCtrl*>(info->FindChild(u"txt_userinfo"))->GetText(shown);
    });
    EXPECT_EQ(shown, u"abc");
    EXPECT_EQ(os::GetWindowRect(window), (os::Rect { 300, 200, 428, 261 })); // at least 128 x 61

    EXPECT_EQ(Services().TryShowBubble(u"abc", 300, 200, MainWindow()), 1);
    os::RunOnOwnerThread(window, [&] {
        EXPECT_FALSE(info->IsShown());
        EXPECT_TRUE(help->IsShown());
        static_cast<CSkinTextCtrl*>(help->FindChild(u"txt_helpstring"))->GetText(shown);
    });
    EXPECT_EQ(shown, u"abc");

    // A menu that opens takes the bubble away, and while it is up no bubble shows.
    ASSERT_TRUE(Services().IsBubbleVisible());
    int shownMenu = 0;
    os::RunOnOwnerThread(MainWindow(), [&] { shownMenu = Services().ShowPopupMenu(1, nullptr, 40, 40, true); });
    EXPECT_EQ(shownMenu, 1);
    EXPECT_FALSE(Services().IsBubbleVisible());
    EXPECT_EQ(Services().TryShowBubble(u"abc", 300, 200, MainWindow()), 0);
    Services().HidePopupMenus();
    EXPECT_EQ(Services().TryShowBubble(u"abc", 300, 200, MainWindow()), 1);
    Services().HideBubble();
    EXPECT_FALSE(Services().IsBubbleVisible());
}

// A control of the main window whose menu holds two commands, the first with data.
class MenuOwner : public CSkinCtrl {
public:
    void OnMenuPopup(uint32_t, CSkinPopupMenu* menu) override
    {
        const uint8_t data[] = { 7, 8 };
        for (uint32_t command : { 201u, 202u }) {
            auto item = std::make_unique<CSkinMenuItemCtrl>();
            item->SetItem(CSkinMenuItemCtrl::kCommand, command, u"대화하기", nullptr);
            if (command == 201)
                item->SetData(data, sizeof(data));
            menu->AddItem(std::move(item), SkinRelayout::Later);
        }
    }
};

// The skin's menu in the shell's window: placed on the monitor of its point (the primary
// one would flip it left), raising the main window meanwhile; a chosen command reaches
// the main view with its data, and the main window goes back to its band.
TEST_F(WindowManagerTest, APopupMenuOpensOnTheMonitorOfItsPointAndPostsItsCommand)
{
    m_display.SetMonitors(
        { { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true }, { { 1280, 0, 2560, 1200 }, { 1280, 0, 2560, 1200 } } });
    Start();
    int shown = 0;
    os::RunOnOwnerThread(MainWindow(), [&] {
        auto* view = dynamic_cast<CSkinView*>(Manager().GetMainFrame()->GetView());
        CSkinCtrl* owner = CSkinCtrl::CreateAt(view->Host(), std::make_unique<MenuOwner>(), 0, 0, 100, 100);
        shown = Services().ShowPopupMenu(1, owner, 1300, 900, true);
    });
    EXPECT_EQ(shown, 1);
    CRZPopupMenuFrame* menu = Services().GetPopupMenuFrame(0);
    ASSERT_NE(menu, nullptr);
    const os::WindowId window = menu->GetHandle();
    EXPECT_TRUE(os::IsWindowVisible(window));
    const os::Rect rect = os::GetWindowRect(window);
    EXPECT_EQ(rect.left, 1300);
    EXPECT_EQ(rect.top, 900);
    EXPECT_GT(rect.Height(), 2 * 17);
    EXPECT_EQ(os::GetZBand(MainWindow()), os::ZBand::Topmost);

    ChooseFirstCommand(window);
    EXPECT_EQ(os::GetZBand(MainWindow()), os::ZBand::Normal);
}

// A dialog on a thread of its own (a chat here) asks for a menu: the menu is filled by its
// owner on the owner's thread and shown by the menu window's own thread, never drawn
// from the asking one.
TEST_F(WindowManagerTest, AMenuAskedForFromAnotherWindowsThreadIsShownOnItsOwn)
{
    Start();
    CRZFrameRegistry& frames = CRZFrameRegistry::GetInstance();
    Manager().OpenChat(51, false);
    Settle();
    const os::WindowId chat
        = frames.FindWindow<CRZChatFrame>(kChatFrames, [](IRZChatView& view) { return view.GetSession() == 51; });
    ASSERT_NE(chat, 0u);
    CRZPopupMenuFrame* menu = Services().GetPopupMenuFrame(0);
    ASSERT_NE(menu, nullptr);
    const os::WindowId window = menu->GetHandle();
    ASSERT_NE(os::WindowThreadId(window), os::WindowThreadId(chat));

    int shown = 0;
    size_t rows = 0;
    EXPECT_TRUE(frames.RunOnFrame<CRZChatFrame>(kChatFrames, chat, [&](CRZChatFrame& frame) {
        auto* view = dynamic_cast<CSkinView*>(frame.GetView());
        ASSERT_NE(view, nullptr);
        CSkinCtrl* owner = CSkinCtrl::CreateAt(view->Host(), std::make_unique<MenuOwner>(), 0, 0, 10, 10);
        shown = Services().ShowPopupMenu(1, owner, 300, 200, true);
    }));
    os::RunOnOwnerThread(window, [&] {
        CSkinPopupMenu* pane = menu->GetView()->GetRootPane();
        rows = pane ? pane->Items().size() : 0;
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rows, 2u);
    EXPECT_TRUE(os::IsWindowVisible(window));
    EXPECT_EQ(os::GetWindowRect(window).left, 300);
    ChooseFirstCommand(window);
}

// A registration lists its frame once and unlists it once, whoever holds it last; what
// the caller asked to be done when the frame leaves follows the unlisting.
TEST_F(WindowManagerTest, AFrameIsListedForAsLongAsItsRegistration)
{
    CRZFrameRegistry& frames = CRZFrameRegistry::GetInstance();
    CRZChatFrame chat(std::make_unique<shelltest::ChatView>());
    int left = 0;
    CRZFrameRegistration first = frames.Add(kChatFrames, chat, [&] { ++left; });
    ASSERT_TRUE(first);
    EXPECT_FALSE(frames.Add(kChatFrames, chat)) << "listed already";
    CRZFrameRegistration kept = std::move(first);
    EXPECT_FALSE(first);
    first = {};
    EXPECT_TRUE(frames.IsListed(kChatFrames, chat));
    EXPECT_EQ(left, 0);
    kept.Release();
    kept.Release();
    EXPECT_FALSE(frames.IsListed(kChatFrames, chat));
    EXPECT_EQ(left, 1);
    {
        const CRZFrameRegistration again = frames.Add(kNoteFrames, chat);
        EXPECT_TRUE(frames.IsListed(kNoteFrames, chat));
    }
    EXPECT_FALSE(frames.IsListed(kNoteFrames, chat));
}

// Other threads learn a frame's window id; work on the frame itself runs on its own
// thread, and not at all once its window is gone.
TEST_F(WindowManagerTest, AFrameIsReachedOnlyOnItsOwnThread)
{
    Start();
    CRZFrameRegistry& frames = CRZFrameRegistry::GetInstance();
    Manager().OpenChat(41, false);
    Settle();
    const auto chatOf41 = [](IRZChatView& view) { return view.GetSession() == 41; };
    const os::WindowId window = frames.FindWindow<CRZChatFrame>(kChatFrames, chatOf41);
    ASSERT_NE(window, 0u);
    uint32_t ranOn = 0;
    EXPECT_TRUE(frames.RunOnFrame<CRZChatFrame>(kChatFrames, window, [&](CRZChatFrame& frame) {
        EXPECT_EQ(frame.GetHandle(), window);
        ranOn = os::CurrentThreadId();
    }));
    EXPECT_EQ(ranOn, os::WindowThreadId(window));
    EXPECT_NE(ranOn, os::CurrentThreadId());
    EXPECT_FALSE(frames.RunOnFrame<CRZChatFrame>(kNoteFrames, window, [](CRZChatFrame&) { ADD_FAILURE(); }))
        << "not listed there";

    // The login frame likewise, through its slot.
    EXPECT_FALSE(frames.RunOnLoginFrame([](CRZLoginFrame&) { ADD_FAILURE(); })) << "no login window yet";
    Manager().OpenLogin(0);
    Settle();
    ASSERT_NE(frames.LoginWindow(), 0u);
    EXPECT_TRUE(frames.RunOnLoginFrame(
        [&](CRZLoginFrame& frame) { EXPECT_EQ(os::WindowThreadId(frame.GetHandle()), os::CurrentThreadId()); }));

    os::Send(window, os::kMsgClose);
    EXPECT_FALSE(os::IsWindow(window));
    EXPECT_FALSE(frames.RunOnFrame<CRZChatFrame>(kChatFrames, window, [](CRZChatFrame&) { ADD_FAILURE(); }));
}

TEST_F(WindowManagerTest, OpenersReuseOpenWindowsAndFillTheirRequests)
{
    Start();
    CRZWindowManager& wm = Manager();
    wm.OpenChat(31, false);
    Settle();
    wm.OpenChat(31, false);
    Settle();
    EXPECT_EQ(wm.FramesOf(kChatFrames).size(), 1u);
    const std::vector<std::u16string> lines = CRZCategoryLog::GetInstance().GetLines(1);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(
        lines[lines.size() - 2].find(u"CRZWindowManager::OpenChat, SerialKey (31) is new."), std::u16string::npos);
    EXPECT_NE(lines.back().find(u"CRZWindowManager::OpenChat, SerialKey (31) is already exist."), std::u16string::npos);

    // A minimised chat: minimised, told to alert on its first message, not in front.
    wm.OpenChat(32, true);
    Settle();
    ASSERT_EQ(wm.FramesOf(kChatFrames).size(), 2u);
    const os::WindowId minimised = wm.FramesOf(kChatFrames).back()->GetHandle();
    EXPECT_TRUE(os::IsMinimized(minimised));
    EXPECT_NE(os::GetForegroundWindow(), minimised);
    EXPECT_TRUE(TheJournal().Saw("chat notify 32"));

    // The note box is a toggle.
    wm.OpenNoteBox();
    Settle();
    CRZNoteBoxFrame* box = wm.GetNoteBoxFrame();
    ASSERT_NE(box, nullptr);
    const os::WindowId boxWindow = box->GetHandle();
    wm.OpenNoteBox();
    Settle();
    EXPECT_FALSE(os::IsWindow(boxWindow));
    EXPECT_FALSE(wm.IsNoteBoxOpen());

    // A new note without a name: an empty receiver and a count of at least 1.
    wm.OpenSendNote(kRZHomePortalGameCode, 0, u"");
    wm.OpenSendNote(kRZHomePortalGameCode, 3, u"별빛여우");
    Settle();
    EXPECT_TRUE(TheJournal().Saw("note receiver 65536 1"));
    EXPECT_TRUE(TheJournal().Saw("note text []"));
    EXPECT_TRUE(TheJournal().Saw("note receiver 65536 3"));

    // The note box's view is reached on its own thread.
    wm.OpenNoteBox();
    Settle();
    ASSERT_NE(wm.GetNoteBoxFrame(), nullptr);
    const uint32_t boxThread = os::WindowThreadId(wm.GetNoteBoxFrame()->GetHandle());
    wm.RefreshNoteList();
    EXPECT_TRUE(TheJournal().Saw("refresh notes on " + std::to_string(boxThread)));
}

TEST_F(WindowManagerTest, TheNewsPopupWaitsForItsPauseDate)
{
    Start();
    CRZWindowManager& wm = Manager();
    SetOptionFlag(kOptionShowNews, 0);
    // The clock stands at 2026-01-01 09:00 local time.
    SetOptionString(kOptionNewsPauseDate, u"2026-01-02 00:00:00");
    EXPECT_EQ(wm.OpenNewsPopup(1, 2, u"https://zelvo.invalid/news"), 0);
    Settle();
    EXPECT_TRUE(wm.FramesOf(kNewsFrames).empty());

    SetOptionString(kOptionNewsPauseDate, u"2026-01-01 00:00:00");
    EXPECT_EQ(wm.OpenNewsPopup(1, 2, u"https://zelvo.invalid/news"), 1);
    Settle();
    EXPECT_EQ(wm.FramesOf(kNewsFrames).size(), 1u);
    EXPECT_TRUE(GetOptionFlag(kOptionShowNews));
    std::u16string pause;
    GetOptionString(pause, kOptionNewsPauseDate);
    EXPECT_EQ(pause, u"");
}

// News asked for while a box holds the main window (one the core sent just after the
// login, say) wait, hidden, until it is answered: the box stays in front, readable. Also a
// box that came while the login window still held the main window, which the login's end
// then enabled.
TEST_F(WindowManagerTest, TheNewsWaitForTheBoxThatHoldsTheMainWindow)
{
    Start();
    const os::WindowId main = MainWindow();
    ASSERT_TRUE(main);
    for (const bool loginHeldIt : { false, true }) {
        SCOPED_TRACE(loginHeldIt ? "the box came while the login held the main window" : "a box alone");
        if (loginHeldIt)
            os::EnableWindow(main, false);
        // Kept by the box's caller too: the box may outlive a failed check.
        const auto answer = std::make_shared<std::atomic<int>>(-1);
        ASSERT_TRUE(os::PostToOwnerThread(main, [answer, main] {
            *answer = CRZWindowManager::GetInstance().ShowModalBox(
                u"처음 상태로 시작합니다.", RZMODAL_NOTICE, main, -1, -1);
        }));
        Settle();
        if (loginHeldIt)
            os::EnableWindow(main, true); // the login's end brings the main window back
        const std::vector<CRZFrame*> boxes = Manager().FramesOf(kMessageBoxFrames);
        ASSERT_EQ(boxes.size(), 1u);
        const os::WindowId box = boxes.front()->GetHandle();

        EXPECT_EQ(Manager().OpenNewsPopup(1, 2, u"https://zelvo.invalid/news"), 1);
        Settle();
        m_display.AdvanceTime(2'000);
        Settle();
        const std::vector<CRZFrame*> news = Manager().FramesOf(kNewsFrames);
        ASSERT_EQ(news.size(), 1u);
        const os::WindowId popup = news.front()->GetHandle();
        EXPECT_FALSE(os::IsWindowVisible(popup)) << "no news over the box";
        EXPECT_EQ(os::TopLevelWindowsInZOrder().front(), box);

        os::Post(box, os::kMsgClose, 1); // its OK
        // Its caller takes the answer once it wakes, which a settled display may not
        // wait for.
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (*answer == -1 && std::chrono::steady_clock::now() < limit) {
            Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(*answer, 1);
        Settle();
        m_display.AdvanceTime(1'000);
        Settle();
        EXPECT_TRUE(os::IsWindowVisible(popup)) << "the news once the box was answered";
        os::Post(popup, os::kMsgClose);
        Settle();
    }
}

// The news popup's hot clip: only a link of the portal's own goes to the core, which
// completes it with the user's login; the picture's and the link's addresses reach the
// clip page each as one query value.
TEST_F(WindowManagerTest, AHotClipCompletesOnlyThePortalsLinksAndCarriesThemAsValues)
{
    shelltest::StandInPortal portal;
    IRZPortalServices* previous = SetPortalServices(&portal);
    Start();
    const std::string clipPage
        = os::Utf16ToUtf8(CRZRegionTable::GetInstance().GetPlatformBaseUrl()) + "/zelvoquil/HTML/quilhotclip.html";
    const struct {
        const char16_t* link;
        const char16_t* image;
        bool completed;
        std::string shown;
    } cases[] = {
        { u"http://www.zelvo.invalid/event/sale.aspx?id=7&go=1", u"http://img.zelvo.invalid/clip 1.png", true,
            clipPage
                + "?img==http%3A%2F%2Fimg.zelvo.invalid%2Fclip%201.png"
                  "&&url==http%3A%2F%2Fwww.zelvo.invalid%2Fevent%2Fsale.aspx%3Fid%3D7%26go%3D1" },
        { u"http://shop.example/sale?id=7&url==x", u"http://img.zelvo.invalid/a.png", false,
            clipPage
                + "?img==http%3A%2F%2Fimg.zelvo.invalid%2Fa.png&&url==http%3A%2F%2Fshop.example%2Fsale%3Fid%3D7%26url%"
                  "3D%3Dx" },
        { u"http://shop.example/sale", u"", false, "http://shop.example/sale" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.link));
        portal.hotClipLink = c.link;
        portal.hotClipImage = c.image;
        TheJournal().Clear();
        const size_t before = zqcore::Requests().size();
        EXPECT_EQ(Manager().OpenNewsPopup(1, 2, nullptr), 1);
        Settle();
        size_t completions = 0;
        const std::vector<zqcore::RZRecordedRequest> requests = zqcore::Requests();
        for (size_t i = before; i < requests.size(); ++i)
            completions += requests[i].code == CRZGetUrlExFunc::kCode;
        EXPECT_EQ(completions, c.completed ? 1u : 0u);
        EXPECT_TRUE(TheJournal().Saw("news 1 2 " + c.shown)) << ::testing::PrintToString(TheJournal().Lines());
        for (CRZFrame* frame : Manager().FramesOf(kNewsFrames))
            os::Post(frame->GetHandle(), os::kMsgClose);
        Settle();
    }
    SetPortalServices(previous);
}

// A guild member's page carries the name as one query value, whatever characters it has.
TEST_F(WindowManagerTest, AGuildMembersPageCarriesTheNameAsOneValue)
{
    ASSERT_EQ(CRZUrlTable::GetInstance().Parse(CRZUrlTable::BuiltInTable()), 1);
    shelltest::StandInPortal portal;
    IRZPortalServices* previous = SetPortalServices(&portal);
    Start();
    CRZWindowManager& wm = Manager();
    EXPECT_EQ(wm.OpenGuildProfile(kRZHomePortalGameCode, 0xFFFF'FFFF, 0xFFFF'FFFF, 5, 0, u"별빛"), 0); // no guild
    EXPECT_EQ(wm.OpenGuildProfile(kRZHomePortalGameCode, 1, 2, 5, 6, u"별 빛&maskGameCode=1#"), 1);
    Settle();
    SetPortalServices(previous);
    ASSERT_EQ(wm.FramesOf(kHtmlPopupFrames).size(), 1u);
    const std::vector<std::string> lines = TheJournal().Lines();
    const auto popup = std::find_if(
        lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("html popup "); });
    ASSERT_NE(popup, lines.end());
    EXPECT_NE(popup->find("길드원 정보 보기 "), std::string::npos) << *popup;
    EXPECT_NE(
        popup->find("&oidUser_Group=1&strNameInGroup=%EB%B3%84%20%EB%B9%9B%26maskGameCode%3D1%23&maskGameCode=-1"),
        std::string::npos)
        << *popup;
}

// A modal box blocks only its caller, which goes on handling its core events meanwhile; a
// quit waiting in the caller's queue stays there for the caller's own loop.
TEST_F(WindowManagerTest, AModalBoxLetsItsCallerHandleCoreEventsAndKeepsItsQuit)
{
    Start();
    struct Caller : os::WindowHandler {
        os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam, os::LParam) override
        {
            if (message == WM_RZ_EVENT) {
                TheJournal().Note("core event");
                // The user answers OK.
                for (CRZFrame* frame : CRZWindowManager::GetInstance().FramesOf(kMessageBoxFrames))
                    os::Post(frame->GetHandle(), os::kMsgClose, 1);
            }
            return 0;
        }
    } caller;
    OnOwnThread([&] {
        const os::WindowId window = os::CreateWindow(caller);
        os::PostQuit(7);
        os::Thread core;
        core.Start([&] {
            m_display.Settle(); // the box is up, its caller waits in it
            os::Post(window, WM_RZ_EVENT);
            return 0;
        });
        EXPECT_EQ(Manager().ShowModalBox(u"지울까요?", RZMODAL_QUESTION, window, -1, -1), 1);
        core.Join();
        os::Message message;
        ASSERT_TRUE(os::Peek(message, os::PeekMode::Remove));
        EXPECT_EQ(message.message, os::kMsgQuit);
        EXPECT_EQ(message.wParam, 7u);
        os::DestroyWindow(window);
    });
    EXPECT_TRUE(TheJournal().Saw("core event"));
}

} // namespace
