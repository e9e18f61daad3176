// The invitation window: the countdown, accepting a guild chat room or a game, and the
// argument text of a chat room invitation.
#include "client/region_table.h"
#include "core/test_controls.h"
#include "os/text/format.h"
#include "protocol/game_launch_requests.h"
#include "protocol/session_requests.h"
#include "protocol/utility_requests.h"
#include "shell/app_utilities.h"
#include "shell/frame_requests.h"
#include "stream/wide_text.h"
#include "testing/http_server.h"
#include "testing/test_support.h"
#include "views/transfer/invite_view.h"
#include "views/transfer/tests/transfer_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace transfertest;

TEST(ChatRoomInvitation, ArgumentsAreReadInOrder)
{
    const struct {
        const char16_t* text;
        bool read;
        uint64_t room;
        uint32_t word;
        const char16_t* password;
        const char16_t* address;
        uint32_t port;
    } cases[] = {
        { u"cs=1a2b&rs=17&pw=비밀&ip=10.0.0.5&port=7000", true, 0x1a2b, 17, u"비밀", u"10.0.0.5", 7000 },
        // More than eight digits fill the high half.
        { u"cs=123456789AB&rs=0&pw=&ip=host&port=1", true, 0x123456789AB, 0, u"", u"host", 1 },
        // Each key is looked for after the value before it.
        { u"x=1&cs=ff&rs=2&pw=a&ip=b&port=3", true, 0xff, 2, u"a", u"b", 3 },
        { u"cs=ff&rs=2&pw=a&ip=b", false },
        { u"cs=ff&rs=2&pw=a&ip=b&", false },
        { u"cs=ff&rs=2&pw=a&ip=bport=3", false },
        { u"rs=2&cs=ff&pw=a&ip=b&port=3", false },
        { u"", false },
        // A port beyond what a connection carries would reach another one.
        { u"cs=ff&rs=2&pw=a&ip=b&port=70000", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.text));
        const std::optional<RZChatRoomInvitation> room = ParseChatRoomInvitation(c.text);
        ASSERT_EQ(room.has_value(), c.read);
        if (!room)
            continue;
        EXPECT_EQ(room->room, c.room);
        EXPECT_EQ(room->roomWord, c.word);
        EXPECT_EQ(room->password, c.password);
        EXPECT_EQ(room->address, c.address);
        EXPECT_EQ(room->port, c.port);
    }
}

class InviteTest : public TransferTest {
protected:
    // The platform host (the game information file with its age limits) is a loopback server.
    void SetUp() override
    {
        TransferTest::SetUp();
        CRZInviteView::Register();
        CRZRegionInfo& home = CRZRegionTable::GetInstance().GetHomeRegionInfo();
        m_previousPlatform = home.m_platformBaseUrl;
        home.m_platformBaseUrl = os::Utf8ToUtf16(m_platform.Url(""));
    }
    void TearDown() override
    {
        TransferTest::TearDown();
        CRZRegionTable::GetInstance().GetHomeRegionInfo().m_platformBaseUrl = m_previousPlatform;
    }

    CRZInviteView* WaitForInvite()
    {
        for (int i = 0; i < 50; ++i) {
            // Read under the list's lock, while a listed frame cannot go.
            CRZInviteView* found = nullptr;
            CRZFrameRegistry::GetInstance().FindWindow<CRZInviteNoteFrame>(kInviteFrames, [&](IRZInviteView& listed) {
                auto* view = dynamic_cast<CRZInviteView*>(&listed);
                found = view && view->GetHandle() ? view : nullptr;
                return found != nullptr;
            });
            if (found)
                return found;
            m_display.AdvanceTime(20);
            Settle();
        }
        return nullptr;
    }
    struct Look {
        std::string text;
        std::string timer;
        bool accept { false };
        bool decline { false };
        bool close { false };
        bool ok { false };
    };
    Look LookOf(CRZInviteView* view)
    {
        Look look;
        EXPECT_TRUE(os::RunOnOwnerThread(view->GetHandle(), [&] {
            CRZInvitePane* pane = view->GetPane();
            look.text = TextOf(pane, u"txt_content");
            look.timer = TextOf(pane, u"txt_timer");
            look.accept = Shown(pane, u"btn_invite_ok");
            look.decline = Shown(pane, u"btn_invite_cancel");
            look.close = Shown(pane, u"btn_invite_close");
            look.ok = Shown(pane, u"btn_ok") || Shown(pane, u"btn_cancel");
        }));
        return look;
    }
    void Click(CRZInviteView* view, const char16_t* button)
    {
        os::PostToOwnerThread(view->GetHandle(), [view, button] {
            CRZInvitePane* pane = view->GetPane();
            pane->OnNotify(kSkinNotifyClicked, pane->FindChild(button), 0);
        });
        Settle();
        zqcore::WaitIdle();
        Settle();
    }

    zqtest::HttpServer m_platform;
    std::u16string m_previousPlatform;

    static CRZNoteInfo2Record Invitation(uint32_t type, uint32_t subType, uint32_t gameCode, const char16_t* arguments)
    {
        CRZNoteInfo2Record note;
        note.m_type = type;
        note.m_subType = subType;
        note.m_sender = CRZUserRefRecord(gameCode, u"하늘", u"haneul", 0);
        RZCopyWide(note.m_linkText, arguments);
        RZCopyWide(note.m_sessionValue, u"room-42");
        return note;
    }
};

// Thirty seconds to answer: the timer counts down to 00, and then only closing is left.
TEST_F(InviteTest, TheInvitationWaitsThirtySeconds)
{
    LogIn();
    Manager().OpenInviteNote(Invitation(5, 0, kRZHomePortalGameCode, u"cs=1&rs=1&pw=&ip=h&port=1"));
    CRZInviteView* view = WaitForInvite();
    ASSERT_NE(view, nullptr);
    Look look = LookOf(view);
    EXPECT_EQ(look.text, "하늘 님이 길드 채팅방에 초대하셨습니다.\n초대에 응하시겠습니까?");
    EXPECT_TRUE(look.accept && look.decline);
    EXPECT_FALSE(look.close || look.ok);
    m_display.AdvanceTime(1000);
    Settle();
    EXPECT_EQ(LookOf(view).timer, "(남은 시간 : 30초)");
    m_display.AdvanceTime(29000);
    Settle();
    look = LookOf(view);
    EXPECT_EQ(look.timer, "(남은 시간 : 01초)");
    EXPECT_TRUE(look.accept);
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "invite_window.png"));
    m_display.AdvanceTime(1000);
    Settle();
    look = LookOf(view);
    EXPECT_EQ(look.timer, "(남은 시간 : 00초)");
    EXPECT_FALSE(look.accept || look.decline);
    EXPECT_TRUE(look.close);
    Click(view, u"btn_invite_close");
    EXPECT_EQ(WaitForInvite(), nullptr);
    EXPECT_EQ(zqcore::LastRequest(CRZJoinToChatRoomExFunc::kCode), nullptr) << "nothing was sent";
}

// Accepting a guild chat room joins the room the invitation names; a text that names
// none leaves the window open.
TEST_F(InviteTest, AcceptingAGuildChatRoomJoinsIt)
{
    LogIn();
    Manager().OpenInviteNote(Invitation(5, 0, kRZHomePortalGameCode, u"cs=ff&rs=2&pw=a&ip=b"));
    CRZInviteView* view = WaitForInvite();
    ASSERT_NE(view, nullptr);
    Click(view, u"btn_invite_ok");
    EXPECT_NE(WaitForInvite(), nullptr);
    EXPECT_EQ(zqcore::LastRequest(CRZJoinToChatRoomExFunc::kCode), nullptr);
    Click(view, u"btn_invite_cancel");
    ASSERT_EQ(WaitForInvite(), nullptr);

    Manager().OpenInviteNote(
        Invitation(5, 0, kRZHomePortalGameCode, u"cs=123456789AB&rs=17&pw=비밀&ip=10.0.0.5&port=7000"));
    view = WaitForInvite();
    ASSERT_NE(view, nullptr);
    Click(view, u"btn_invite_ok");
    EXPECT_EQ(WaitForInvite(), nullptr);
    std::unique_ptr<CRZFunc> request = zqcore::LastRequest(CRZJoinToChatRoomExFunc::kCode);
    ASSERT_NE(request, nullptr);
    const auto& join = static_cast<CRZJoinToChatRoomExFunc&>(*request);
    EXPECT_EQ(join.m_room.m_roomSerial.GetValue(), 0x123456789ABu);
    EXPECT_EQ(join.m_room.m_roomWord3, 17u);
    EXPECT_EQ(std::u16string(join.m_room.m_password), u"비밀");
    EXPECT_EQ(std::u16string(join.m_address), u"10.0.0.5");
    EXPECT_EQ(join.m_port, 7000);
}

// Only the kinds of invitation we know open a window: a guild notice of another kind (or
// any other note) opens none. A window that got one all the same shows nothing to accept,
// and joins no room and starts no game, even with a room's arguments.
TEST_F(InviteTest, ANoteOfAnotherKindIsNoInvitation)
{
    LogIn();
    const struct {
        uint32_t type, subType;
    } others[] = { { 7, 3 }, { 1, 0 }, { 3, 5 } };
    const char16_t* room = u"cs=123456789AB&rs=17&pw=비밀&ip=10.0.0.5&port=7000";
    for (const auto& o : others) {
        SCOPED_TRACE(std::to_string(o.type) + "/" + std::to_string(o.subType));
        EXPECT_EQ(Manager().OpenInviteNote(Invitation(o.type, o.subType, 0x12101, room)), 0);
        EXPECT_EQ(WaitForInvite(), nullptr);
    }

    const size_t before = zqcore::Requests().size();
    auto request = std::make_unique<RZNoteRequest>();
    request->note = Invitation(7, 3, 0x12101, room);
    ASSERT_TRUE(PostOpenFrame(RZFRAME_INVITENOTE, std::move(request)));
    CRZInviteView* view = WaitForInvite();
    ASSERT_NE(view, nullptr);
    const Look look = LookOf(view);
    EXPECT_EQ(look.text, "");
    EXPECT_FALSE(look.accept) << "nothing to accept";
    EXPECT_TRUE(look.decline);
    Click(view, u"btn_invite_ok"); // as a stale click would
    ASSERT_NE(WaitForInvite(), nullptr) << "refused: the window stays";
    for (size_t i = before; i < zqcore::Requests().size(); ++i) {
        const uint32_t code = zqcore::Requests()[i].code;
        EXPECT_NE(code, CRZJoinToChatRoomExFunc::kCode);
        EXPECT_NE(code, CRZExecuteLauncherFunc::kCode);
        EXPECT_NE(code, CRZSetSessionValueFunc::kCode);
    }
    Click(view, u"btn_invite_cancel");
    EXPECT_EQ(WaitForInvite(), nullptr);
}

// Accepting a game hands the invitation to the game's launcher, when the game takes
// invitations; either way the window closes.
TEST_F(InviteTest, AcceptingAGameStartsItThroughTheLauncher)
{
    LogIn();
    const uint32_t farm = 0x12101; // its invitations carry the key "FarmRoomKey"
    Manager().OpenInviteNote(Invitation(2, 0, farm, u"-invite 42"));
    CRZInviteView* view = WaitForInvite();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(LookOf(view).text.find("하늘 님이 "), std::string::npos);
    Click(view, u"btn_invite_ok");
    EXPECT_EQ(WaitForInvite(), nullptr);
    std::unique_ptr<CRZFunc> value = zqcore::LastRequest(CRZSetSessionValueFunc::kCode);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::u16string(static_cast<CRZSetSessionValueFunc&>(*value).m_key), u"FarmRoomKey");
    EXPECT_EQ(std::u16string(static_cast<CRZSetSessionValueFunc&>(*value).m_value), u"room-42");
    std::unique_ptr<CRZFunc> launch = zqcore::LastRequest(CRZExecuteLauncherFunc::kCode);
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(static_cast<CRZExecuteLauncherFunc&>(*launch).m_gameCode, farm);
    EXPECT_EQ(std::u16string(static_cast<CRZExecuteLauncherFunc&>(*launch).m_argument), u"-invite 42");

    // A guild war of the portal, whose descriptor names no key: nothing starts.
    Manager().OpenInviteNote(Invitation(7, 5, kRZHomePortalGameCode, u""));
    view = WaitForInvite();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(LookOf(view).text, "하늘 님이 길드전에 초대하셨습니다.\n초대에 응하시겠습니까?");
    const size_t launches = zqcore::Requests().size();
    Click(view, u"btn_invite_ok");
    EXPECT_EQ(WaitForInvite(), nullptr);
    for (size_t i = launches; i < zqcore::Requests().size(); ++i)
        EXPECT_NE(zqcore::Requests()[i].code, CRZExecuteLauncherFunc::kCode);
}

// A user younger than the game's age limit is sent to the game's home page instead; the
// game does not start.
TEST_F(InviteTest, AUserTooYoungForTheGameGoesToItsHomePage)
{
    // The game information file gives the farm game an age limit of 19; the demo user is 17.
    const uint32_t farm = 0x12101;
    m_platform.Route("/zelvoquil/gameinfo.xml",
        zqtest::HttpReply { 200, {},
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ZelvoQuil><gameinfo gamecode=\"" + std::to_string(farm)
                + "\" agelimit=\"19\"/></ZelvoQuil>" });

    LogIn();
    Manager().OpenInviteNote(Invitation(2, 0, farm, u"-invite 42"));
    CRZInviteView* view = WaitForInvite();
    ASSERT_NE(view, nullptr);
    const os::WindowId window = view->GetHandle();
    Click(view, u"btn_invite_ok");
    EXPECT_EQ(AnswerBox(),
        os::Utf16ToUtf8(os::Format(
            u"%s은(는) %d세 미만 유저는 플레이 할 수 없습니다.\n\n홈페이지로 이동합니다.", GetGameFullName(farm), 19)));
    // The box belongs to the main window, which it disables until the invitation's thread
    // has its answer.
    const auto deadline = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    while (!os::IsWindowEnabled(MainWindow()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    for (int i = 0; i < 2; ++i) {
        os::RunOnOwnerThread(window, [] {});
        Advance(0);
    }
    EXPECT_EQ(WaitForInvite(), nullptr);
    std::unique_ptr<CRZFunc> page = zqcore::LastRequest(CRZGetUrlExFunc::kCode);
    ASSERT_NE(page, nullptr) << "the game's home page was asked for";
    EXPECT_EQ(static_cast<CRZGetUrlExFunc&>(*page).m_gameCode, farm);
    EXPECT_EQ(zqcore::LastRequest(CRZExecuteLauncherFunc::kCode), nullptr);
    EXPECT_EQ(zqcore::LastRequest(CRZSetSessionValueFunc::kCode), nullptr);
}

} // namespace
