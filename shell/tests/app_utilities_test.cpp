#include "client/client.h"
#include "client/core_api.h"
#include "core/test_controls.h"
#include "os/base/paths.h"
#include "os/base/process.h"
#include "os/display/headless_display.h"
#include "os/sync/thread.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "platform/install_locations.h"
#include "protocol/game_catalogue.h"
#include "protocol/login_requests.h"
#include "shell/app_utilities.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

namespace {

CRZUserRefRecord Ref(uint32_t gameCode, const char16_t* nickname, uint32_t number = 1, const char16_t* loginId = u"")
{
    return CRZUserRefRecord(gameCode, nickname, loginId, number);
}

CRZNoteInfo2Record Note(
    uint32_t type, uint32_t subtype, const CRZUserRefRecord& sender = {}, std::vector<CRZUserRefRecord> receivers = {})
{
    CRZNoteInfo2Record note;
    note.m_type = type;
    note.m_subType = subtype;
    note.m_sender = sender;
    note.m_receivers = std::move(receivers);
    return note;
}

TEST(AppUtilities, StatusAndNoteTypeNames)
{
    const std::pair<uint32_t, const char16_t*> statuses[] = { { 10, u"온라인" }, { 11, u"바쁨" }, { 12, u"자리비움" },
        { 13, u"오프라인" }, { 14, u"오프라인" }, { 15, u"" }, { 17, u"" }, { 0, u"" } };
    for (const auto& [status, name] : statuses)
        EXPECT_EQ(GetStatusName(status), name) << status;

    struct Case {
        uint32_t type, subtype;
        const char16_t* name;
    } const notes[] = { { 1, 0, u"일반 쪽지" }, { 4, 0, u"길드 단체 쪽지" }, { 6, 0, u"운영자 경고 쪽지" },
        { 7, 1, u"길드 단체 쪽지" }, { 7, 2, u"길드 알림" }, { 7, 3, u"클랜전 도전 알림" }, { 7, 4, u"" },
        { 7, 5, u"길드전 초대" }, { 7, 9, u"" }, { 8, 0, u"운영자 알림 쪽지" }, { 2, 0, u"" }, { 3, 0, u"" },
        { 5, 0, u"" }, { 1, 3, u"일반 쪽지" } };
    for (const Case& c : notes)
        EXPECT_EQ(GetNoteTypeName(Note(c.type, c.subtype)), c.name) << c.type << "/" << c.subtype;
}

TEST(AppUtilities, HtmlEscapingRunsItsReplacementsInOrder)
{
    const std::pair<const char16_t*, const char16_t*> escapes[] = {
        { u"a&b\r\n", u"a&amp;b<br>" },
        { u"<b>x</b>", u"&lt;b&gt;x&lt;/b&gt;" },
        { u"&amp;", u"&amp;amp;" }, // a second pass escapes the first pass's ampersands again
        { u"한\n\n", u"한<br><br>" },
        { u"", u"" },
    };
    for (const auto& [text, escaped] : escapes)
        EXPECT_EQ(HtmlEscape(text), escaped) << os::Utf16ToUtf8(text);
    const std::pair<const char16_t*, const char16_t*> unescapes[] = {
        { u"&amp;lt;", u"&amp;lt;" }, // "&amp;" is never turned back
        { u"a<br>b&lt;c&gt;&#39;", u"a\nb<c>'" },
        { u"&amp;", u"&amp;" },
    };
    for (const auto& [text, plain] : unescapes)
        EXPECT_EQ(HtmlUnescape(text), plain) << os::Utf16ToUtf8(text);
}

TEST(AppUtilities, UserDataPathAndProcessCount)
{
    zqtest::TempHome home;
    const std::u16string folder = GetUserDataPath();
    std::u16string shared;
    ASSERT_TRUE(GetSharedFolder(shared, false));
    EXPECT_EQ(folder, shared + u"/ZelvoQuil");
    EXPECT_EQ(folder.find(os::Utf8ToUtf16(home.Path().string())), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(os::Utf16ToUtf8(folder)));
    EXPECT_EQ(GetUserDataPath(u"Config.cfg"), folder + u"/Config.cfg");

    std::u16string self = os::Utf8ToUtf16(os::ProgramPath().filename().string());
    EXPECT_GE(CountProcessesByName(self), 1);
    for (char16_t& c : self)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    EXPECT_GE(CountProcessesByName(self), 1) << "case is ignored";
    EXPECT_EQ(CountProcessesByName(u"no-such-program-zq"), 0);
}

// A game's start minimises every window only when asked, through the screen's own "show
// desktop"; the undo goes the same way.
TEST(AppUtilities, AGameStartShowsTheDesktopWhenAsked)
{
    os::HeadlessDisplay display;
    EXPECT_EQ(PrepareGameLaunch(true, false), 0);
    EXPECT_EQ(PrepareGameLaunch(false, true), 0);
    ShowDesktop(false);
    EXPECT_EQ(display.ShowDesktopRequests(), (std::vector<bool> { true, false }));
}

// Without a tray to bring the main window back from, a game's start minimises the
// program's own windows, each keeping its taskbar entry, instead of having the desktop
// hide them; the game's end brings them back either way.
TEST(AppUtilities, AGameStartWithoutATrayMinimisesOurWindowsInstead)
{
    os::HeadlessDisplay display;
    struct Plain final : os::WindowHandler {
        os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
    } handler;
    std::atomic<os::WindowId> main { 0 };
    os::Event made;
    os::Thread ui;
    ui.Start([&] {
        main = os::CreateWindow(handler, { .visible = true, .caption = u"ZelvoQuil" });
        made.Set();
        os::Message message;
        while (os::Get(message))
            os::Dispatch(message);
        os::DestroyWindow(main);
        return 0;
    });
    made.Wait();
    for (const bool tray : { true, false }) {
        SCOPED_TRACE(tray ? "with a tray" : "without a tray");
        display.SetHasTray(tray);
        EXPECT_EQ(PrepareGameLaunch(false, true), 0);
        ASSERT_TRUE(display.Settle());
        EXPECT_EQ(os::IsMinimized(main), !tray);
        EXPECT_TRUE(os::IsWindowVisible(main));
        ShowDesktop(false);
        ASSERT_TRUE(display.Settle());
        EXPECT_FALSE(os::IsMinimized(main));
    }
    EXPECT_EQ(display.ShowDesktopRequests(), (std::vector<bool> { true, false }))
        << "the desktop is asked to show itself only where a tray shows our icon, and to leave it only then";
    os::PostToThread(ui.Id(), os::kMsgQuit);
    ui.Join();
}

// The demo world's account logged in to the stand-in core.
class AppUtilitiesWithCore : public testing::Test {
protected:
    void SetUp() override
    {
        SetCoreApi(nullptr);
        zqcore::Reset();
        m_world = zqcore::GetWorld();
        CRZClient& client = CRZClient::GetInstance();
        client.ResetCaches();
        ASSERT_EQ(client.LoginAuth(m_world.m_loginId.c_str(), m_world.m_password.c_str(), 0, nullptr, 0), 0u);
        ASSERT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
        CRZUserDetailRecord info;
        client.GetMyInfo(info);
    }
    void TearDown() override
    {
        CRZClient::GetInstance().LogoutMessenger();
        zqcore::WaitIdle();
        CRZClient::GetInstance().ResetCaches();
        EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
        zqcore::StopEventThread();
    }

    size_t RequestsOf(uint32_t code) const
    {
        size_t count = 0;
        for (const zqcore::RZRecordedRequest& r : zqcore::Requests())
            count += r.code == code;
        return count;
    }

    zqtest::TempHome m_home;
    RZWorld m_world;
};

TEST_F(AppUtilitiesWithCore, NoteSendersAndReceiversCarryTheCoresGameNames)
{
    const CRZUserRefRecord a = Ref(0x1200B, u"청룡검객");
    const CRZUserRefRecord b = Ref(0x17005, u"별빛");
    const CRZUserRefRecord unknown = Ref(0x19999, u"누구");
    struct Case {
        CRZNoteInfo2Record note;
        const char16_t* sender;
        const char16_t* receivers;
    } const cases[] = {
        { Note(1, 0, a, { b }), u"청룡검객@바람", u"별빛@레이싱" },
        { Note(6, 0, a, {}), u"젤보 운영자", u"@Unknown" },
        { Note(7, 2, a, { a, b }), u"길드 알림", u"청룡검객@바람;별빛@레이싱;" },
        { Note(7, 3, a, { b, b }), u"클랜전 도전", u"별빛@레이싱;별빛@레이싱;" },
        { Note(7, 4, a, { unknown }), u"청룡검객@바람", u"누구@Unknown" },
        { Note(8, 0, unknown, { a }), u"Unknown 운영자", u"청룡검객@바람" },
        { Note(8, 0, b, { a }), u"레이싱 운영자", u"청룡검객@바람" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.sender));
        EXPECT_EQ(FormatNoteSender(c.note), c.sender);
        EXPECT_EQ(FormatReceiverList(c.note), c.receivers);
    }
    EXPECT_EQ(GetGameFullName(0x1200B), u"바람의 전설");
    EXPECT_EQ(&GetNoteFirstEntry(Note(1, 0)), &GetEmptyUserRef());
    EXPECT_EQ(GetNoteFirstEntry(Note(1, 0, a, { b, a })).GetSerial(), b.GetSerial());

    // The world supports every game but the puzzle one.
    EXPECT_TRUE(IsSenderGameSupported(Note(1, 0, a, { Ref(0x17004, u"p") })));
    EXPECT_FALSE(IsReceiverGameSupported(Note(1, 0, a, { Ref(0x17004, u"p") })));
    EXPECT_FALSE(IsReceiverGameSupported(Note(1, 0, a, {})));
}

TEST_F(AppUtilitiesWithCore, OwnCharactersAndIdentity)
{
    EXPECT_TRUE(IsLoggedIn());
    EXPECT_FALSE(IsLoggedOut());
    EXPECT_FALSE(IsLoggingIn());

    // A character without a name is left out of the lists, but can still be found.
    RZWorld world = m_world;
    ASSERT_EQ(world.m_characters[3].m_gameCode, 0x1200Bu);
    world.m_characters[3].m_name.clear();
    zqcore::SetWorld(world);

    std::vector<CRZVirtualUserRecord> characters(3);
    ASSERT_EQ(GetMyCharacters(characters, 0x1200B), 1);
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(std::u16string(characters[0].m_characterName), u"청룡검객");
    ASSERT_EQ(GetMyCharacters(characters, 0), 1);
    EXPECT_EQ(characters.size(), m_world.m_characters.size())
        << "the portal identity first, one character without a name";
    EXPECT_EQ(characters[0].m_gameCode, kRZHomePortalGameCode);
    EXPECT_TRUE(HasMyCharacter(0x1200B));
    EXPECT_FALSE(HasMyCharacter(0x17004));

    CRZVirtualUserRecord found;
    ASSERT_EQ(FindMyCharacter(0x17005, 1, found), 1);
    EXPECT_EQ(std::u16string(found.m_characterName), u"별빛질주");
    EXPECT_EQ(FindMyCharacter(0x17005, 9, found), 0);
    EXPECT_EQ(std::u16string(found.m_characterName), u"별빛질주") << "unchanged";
    ASSERT_EQ(FindMyCharacter(0x1200B, 2, found), 1);
    EXPECT_EQ(found.m_characterName[0], 0);

    // The portal identity is recognised by login id alone, without asking for characters.
    const size_t asked = RequestsOf(CRZGetMyVirtualUserListFunc::kCode);
    EXPECT_TRUE(IsMyIdentity(Ref(kRZHomePortalGameCode, u"", 1, m_world.m_loginId.c_str())));
    EXPECT_EQ(RequestsOf(CRZGetMyVirtualUserListFunc::kCode), asked);
    EXPECT_TRUE(IsMyIdentity(Ref(0x1200B, u"청룡검객", 1)));
    EXPECT_FALSE(IsMyIdentity(Ref(0x1200B, u"청룡검객", 2)));
    EXPECT_FALSE(IsMyIdentity(Ref(0x1200B, u"백호", 1)));
    EXPECT_FALSE(IsMyIdentity(Ref(kRZHomePortalGameCode, u"", 1, u"someone")));

    CRZClient::GetInstance().LogoutMessenger();
    CRZClient::GetInstance().LogoutAuth();
    characters.resize(2);
    EXPECT_EQ(GetMyCharacters(characters, 0), 0);
    EXPECT_TRUE(characters.empty());
    EXPECT_FALSE(HasMyCharacter(0x1200B));
}

TEST_F(AppUtilitiesWithCore, FriendsAreFoundInTheirGamesGroupsThenOutside)
{
    std::vector<CRZCategoryFriendsRecord> categories;
    std::vector<CRZFriendInfoRecord> outside;
    ASSERT_EQ(CRZClient::GetInstance().GetFriendList(true, categories, outside), 1);
    ASSERT_FALSE(categories.empty());
    ASSERT_FALSE(categories[0].m_friends.empty());
    const CRZFriendInfoRecord& known = categories[0].m_friends.back();
    // The game key of the list the friend is in.
    const uint32_t game = known.m_key.m_ownerGameCode;
    const uint32_t character = known.m_key.m_ownerCharacterKey;
    ASSERT_EQ(categories[0].m_ownerGameCode, game);
    ASSERT_EQ(categories[0].m_ownerCharacterKey, character);

    CRZFriendInfoRecord out;
    ASSERT_EQ(FindFriendByKey(Ref(0, known.m_nickname), game, character, out), 1);
    EXPECT_EQ(std::u16string(out.m_loginId), std::u16string(known.m_loginId));
    EXPECT_EQ(FindFriendByKey(Ref(0, u"다른 이름"), game, character, out), 0);
    // Friends of another game key are not found.
    EXPECT_EQ(FindFriendByKey(Ref(0, known.m_nickname), game + 1, character, out), 0);
    EXPECT_EQ(FindFriendByKey(Ref(0, known.m_nickname), game, character + 1, out), 0);
}

} // namespace
