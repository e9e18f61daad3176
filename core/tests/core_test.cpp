#include "core/tests/core_calls.h"
#include "os/text/encoding.h"
#include "protocol/friend_requests.h"
#include "protocol/game_log.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "stream/stream_buffer.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using zqcoretest::Call;
using zqcoretest::CallOutcome;
using zqcoretest::EventRecorder;
using zqcoretest::kEventMessage;

class CoreTest : public zqcoretest::CoreCallTest {
protected:
    uint32_t Authenticate(const char16_t* id, const char16_t* password)
    {
        CRZLoginAuthFunc login(id, password, 0);
        EXPECT_EQ(Call(login).answer, 1);
        return login.m_authResult;
    }
};

TEST_F(CoreTest, AuthenticationChecksIdAndPasswordOfTheWorld)
{
    const RZWorld world = zqcore::GetWorld();
    const std::u16string upperId = u"DEMO";
    EXPECT_EQ(Authenticate(u"nobody", world.m_password.c_str()), 20025u);
    EXPECT_EQ(Authenticate(world.m_loginId.c_str(), u"wrong"), 20026u);
    EXPECT_FALSE(zqcore::IsAuthenticated());
    EXPECT_EQ(Authenticate(upperId.c_str(), world.m_password.c_str()), 0u);
    EXPECT_TRUE(zqcore::IsAuthenticated());
    CRZLogoutAuthFunc logout(0, 0);
    EXPECT_EQ(Call(logout).answer, 1);
    EXPECT_FALSE(zqcore::IsAuthenticated());
}

TEST_F(CoreTest, MessengerLoginPostsReplyRefreshAndOnlineFriendsInOrder)
{
    Register();
    const RZWorld world = zqcore::GetWorld();
    ASSERT_EQ(Authenticate(world.m_loginId.c_str(), world.m_password.c_str()), 0u);
    CRZLoginMessengerFunc login(0x7FFFFFFF);
    ASSERT_EQ(Call(login).answer, 1);
    EXPECT_EQ(login.GetResult(), 1u);
    // Nothing arrives inside the call: events come through the window's queue.
    EXPECT_TRUE(m_recorder.events.empty());
    m_recorder.Pump();

    size_t online = 0;
    for (const RZWorldFriend& f : world.m_friends)
        online += f.m_status >= 10 && f.m_status <= 12;
    // Last, the attendance that turns the statistics on (the demo world asks for it).
    ASSERT_TRUE(world.m_statistics);
    ASSERT_EQ(m_recorder.events.size(), 3 + online);
    ASSERT_EQ(m_recorder.events[0]->GetCode(), CRZMessengerReplyEvent::kCode);
    EXPECT_EQ(static_cast<CRZMessengerReplyEvent&>(*m_recorder.events[0]).m_replyCode, 0);
    ASSERT_EQ(m_recorder.events[1]->GetCode(), CRZRefreshEvent::kCode);
    EXPECT_EQ(static_cast<CRZRefreshEvent&>(*m_recorder.events[1]).m_refreshKind, 1u);
    ASSERT_EQ(m_recorder.events.back()->GetCode(), CRZAttendanceEventEvent::kCode);
    EXPECT_EQ(static_cast<CRZAttendanceEventEvent&>(*m_recorder.events.back()).m_attendanceWord,
        CRZAttendanceEventEvent::kStatisticsOn);
    m_recorder.events.pop_back();
    bool sawGame = false;
    for (size_t i = 2; i < m_recorder.events.size(); ++i) {
        ASSERT_EQ(m_recorder.events[i]->GetCode(), CRZFriendInfoChangedEvent::kCode);
        const CRZFriendInfoRecord& f = static_cast<CRZFriendInfoChangedEvent&>(*m_recorder.events[i]).m_friend;
        EXPECT_GE(f.m_status, 10u);
        EXPECT_LE(f.m_status, 12u);
        sawGame = sawGame || f.m_inGame != 0; // the in-game flag
    }
    EXPECT_TRUE(sawGame);
    EXPECT_TRUE(zqcore::IsMessengerOnline());
}

// A program started with "-domain:<ticket>" signs on with the ticket the portal issued
// the account; any other ticket fails the passport check, and a world that issued none
// takes none.
TEST_F(CoreTest, TicketSignOnTakesOnlyTheTicketTheWorldIssued)
{
    auto signOn = [](const char16_t* ticket) {
        CRZLoginAuthFunc login(ticket, 0);
        EXPECT_EQ(Call(login).answer, 1);
        return login.m_authResult;
    };
    RZWorld world = zqcore::GetWorld();
    world.m_ticket = u"t-7Qx2";
    zqcore::SetWorld(world);
    const struct {
        const char16_t* ticket;
        uint32_t result;
    } cases[] = {
        { u"t-7Qx2", 0 },
        { u"t-7Qx3", 20015 },
        { u"T-7QX2", 20015 },
        { u"t-7Qx2 ", 20015 },
        { u"", 20015 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(signOn(c.ticket), c.result) << os::Utf16ToUtf8(c.ticket);
        EXPECT_EQ(zqcore::IsAuthenticated(), c.result == 0) << os::Utf16ToUtf8(c.ticket);
    }
    world.m_ticket.clear();
    zqcore::SetWorld(world);
    EXPECT_EQ(signOn(u""), 20015u);
    EXPECT_FALSE(zqcore::IsAuthenticated());

    // The demo world issues the ticket its setting names, and none without it.
    {
        zqtest::ScopedEnv ticket(kRZWorldTicketSetting, "demo-ticket");
        zqcore::Reset();
        EXPECT_EQ(signOn(u"demo-ticket"), 0u);
    }
    zqcore::Reset();
    EXPECT_EQ(signOn(u"demo-ticket"), 20015u);
}

// The attendance event switches the client's statistics on at the messenger login when the
// world asks for it; the core keeps what it receives while the messenger is online.
TEST_F(CoreTest, StatisticsAreSwitchedOnAtLoginAndKept)
{
    const auto statistic = [](uint32_t category, uint32_t value) {
        CRZSetStatInfoFunc request(category, 0x10002, 0x10002, value, 7);
        Call(request);
        return request.GetResult();
    };
    EXPECT_EQ(statistic(25, 1), 0u) << "offline";
    RZWorld world = zqcore::GetWorld();
    world.m_statistics = false;
    zqcore::SetWorld(world);
    LogIn();
    CRZLogoutMessengerFunc logout;
    ASSERT_EQ(Call(logout).answer, 1);
    CRZLoginMessengerFunc again(0x7FFFFFFF);
    ASSERT_EQ(Call(again).answer, 1);
    m_recorder.Pump();
    EXPECT_TRUE(m_recorder.Of<CRZAttendanceEventEvent>().empty()) << "a world that asks for none";

    EXPECT_EQ(statistic(25, 1), 1u);
    EXPECT_EQ(statistic(90, 3), 1u);
    EXPECT_EQ(
        zqcore::Statistics(), (std::vector<zqcore::RZStatistic> { { 25, 0x10002, 1, 7 }, { 90, 0x10002, 3, 7 } }));
    zqcore::Reset();
    EXPECT_TRUE(zqcore::Statistics().empty());
}

TEST_F(CoreTest, StatusChangesReachTheClientAsRefreshAndFriendEvents)
{
    Register();
    const RZWorld world = zqcore::GetWorld();
    CRZGetMyInfoFunc before;
    EXPECT_EQ(Call(before).answer, 0); // nobody is logged in yet
    ASSERT_EQ(Authenticate(world.m_loginId.c_str(), world.m_password.c_str()), 0u);
    CRZGetMyInfoFunc offline;
    ASSERT_EQ(Call(offline).answer, 1);
    EXPECT_EQ(offline.m_info.m_status, 13u);
    CRZLoginMessengerFunc login(0x7FFFFFFF);
    ASSERT_EQ(Call(login).answer, 1);
    m_recorder.Pump();
    m_recorder.events.clear();

    CRZChangeMyInfoFunc busy(11, nullptr, u"새 이름", CRZChangeMyInfoFunc::kKeepDisclosure, 0);
    ASSERT_EQ(Call(busy).answer, 1);
    CRZChangeMyInfoFunc invalid(77, nullptr, nullptr, CRZChangeMyInfoFunc::kKeepDisclosure, 0);
    EXPECT_EQ(Call(invalid).answer, 0);
    ASSERT_TRUE(zqcore::SetFriendStatus(u"dohyun", 10));
    EXPECT_FALSE(zqcore::SetFriendStatus(u"stranger", 10));
    m_recorder.Pump();
    ASSERT_EQ(m_recorder.events.size(), 2u);
    EXPECT_EQ(static_cast<CRZRefreshEvent&>(*m_recorder.events[0]).m_refreshKind, 1u);
    const auto& changed = static_cast<CRZFriendInfoChangedEvent&>(*m_recorder.events[1]).m_friend;
    EXPECT_EQ(std::u16string(changed.m_loginId), u"dohyun");
    EXPECT_EQ(changed.m_status, 10u);

    CRZGetMyInfoFunc after;
    ASSERT_EQ(Call(after).answer, 1);
    EXPECT_EQ(after.m_info.m_status, 11u);
    EXPECT_EQ(std::u16string(after.m_info.m_name), u"새 이름");
    EXPECT_EQ(std::u16string(after.m_info.m_loginId), world.m_loginId);
    EXPECT_EQ(after.m_info.m_age, world.m_age);
}

TEST_F(CoreTest, FriendListAndConfigurationComeFromTheWorld)
{
    const RZWorld world = zqcore::GetWorld();
    ASSERT_EQ(Authenticate(world.m_loginId.c_str(), world.m_password.c_str()), 0u);
    CRZGetFriendListFunc list(0, 0);
    ASSERT_EQ(Call(list).answer, 1);
    ASSERT_EQ(list.m_categories.size(), world.m_categories.size());
    size_t friends = 0;
    // Each group and friend carries the owner key of the list it belongs to: the friend
    // tree shows a group or a friend only when its owner key is the one it builds for.
    // The messenger's own list is the portal identity's; the account's characters have
    // lists of their own, and friends in no group stand outside the groups.
    const auto worldFriend = [&](const CRZFriendInfoRecord& f) {
        return std::find_if(world.m_friends.begin(), world.m_friends.end(),
            [&](const RZWorldFriend& w) { return w.m_serial == f.m_serial.GetValue(); });
    };
    const auto check = [&](const CRZFriendInfoRecord& f, uint32_t category) {
        ++friends;
        const auto it = worldFriend(f);
        ASSERT_NE(it, world.m_friends.end());
        EXPECT_EQ(f.m_key.m_serial, f.m_serial);
        EXPECT_EQ(f.m_key.m_ownerGameCode, it->m_ownerGameCode);
        EXPECT_EQ(f.m_key.m_ownerCharacterKey, it->m_ownerCharacter);
        EXPECT_EQ(f.m_key.m_gameCode, it->m_ownerGameCode);
        EXPECT_EQ(f.m_key.m_characterKey, it->m_characterKey);
        EXPECT_EQ(it->m_categoryId, category);
        EXPECT_EQ(std::u16string(f.m_nickname), it->m_nickname);
    };
    for (size_t i = 0; i < list.m_categories.size(); ++i) {
        const CRZCategoryFriendsRecord& c = list.m_categories[i];
        EXPECT_EQ(c.m_categoryId, world.m_categories[i].m_id);
        EXPECT_EQ(c.m_ownerGameCode, world.m_categories[i].m_ownerGameCode);
        EXPECT_EQ(c.m_ownerCharacterKey, world.m_categories[i].m_ownerCharacter);
        for (const CRZFriendInfoRecord& f : c.m_friends)
            check(f, c.m_categoryId);
    }
    for (const CRZFriendInfoRecord& f : list.m_friends)
        check(f, 0);
    EXPECT_EQ(friends, world.m_friends.size());
    EXPECT_EQ(list.m_categories[0].m_ownerGameCode, kRZHomePortalGameCode) << "the messenger's own groups first";

    CRZChangeConfigFunc change(0, 5, 0, 0, nullptr); // only the second value travels
    ASSERT_EQ(Call(change).answer, 1);
    CRZGetConfigFunc config(0x0F);
    ASSERT_EQ(Call(config).answer, 1);
    EXPECT_EQ(config.m_config.m_values[0], world.m_config.at(0));
    EXPECT_EQ(config.m_config.m_values[1], 5u);
}

TEST_F(CoreTest, MessengerLoginWithoutAuthenticationFailsInItsReplyEvent)
{
    Register();
    CRZLoginMessengerFunc login(0x7FFFFFFF);
    ASSERT_EQ(Call(login).answer, 1);
    m_recorder.Pump();
    ASSERT_EQ(m_recorder.events.size(), 1u);
    EXPECT_LT(static_cast<CRZMessengerReplyEvent&>(*m_recorder.events[0]).m_replyCode, 0);
    EXPECT_FALSE(zqcore::IsMessengerOnline());
}

TEST_F(CoreTest, DamagedOrUnknownRequestsFail)
{
    void* reply = nullptr;
    uint32_t length = 0;
    CRZStreamBuffer stream;
    CRZLogoutMessengerFunc logout;
    logout.SetRequest();
    logout.Serialize(stream);
    std::vector<uint8_t> frame(stream.Finalize(), stream.Finalize() + stream.GetTotalSize());
    EXPECT_EQ(RZCO_CallRZFunc(0x7777, frame.data(), &reply, &length), 0); // no such code
    EXPECT_EQ(RZCO_CallRZFunc(CRZLogoutMessengerFunc::kCode, nullptr, &reply, &length), 0);
    frame[0] ^= 1; // start mark
    EXPECT_EQ(RZCO_CallRZFunc(CRZLogoutMessengerFunc::kCode, frame.data(), &reply, &length), 0);
    frame[0] ^= 1;
    frame[frame.size() - 1] ^= 1; // end mark
    EXPECT_EQ(RZCO_CallRZFunc(CRZLogoutMessengerFunc::kCode, frame.data(), &reply, &length), 0);
    EXPECT_EQ(zqcore::Requests().size(), 2u); // neither the null request nor a bad start mark arrives
}

TEST_F(CoreTest, ScriptedRepliesChangeWhatTheCallerReads)
{
    const RZWorld world = zqcore::GetWorld();
    struct Case {
        const char* name;
        zqcore::RZScript script;
        int answer;
        bool ownBlock;
        bool readBack;
        uint32_t authResult;
    };
    auto scripted = std::make_shared<CRZLoginAuthFunc>();
    scripted->m_result = 1;
    scripted->m_authResult = 20009;
    const Case cases[] = {
        { "fail", { .fail = true, .times = 1 }, 0, false, false, 20000 },
        { "scripted reply", { .reply = scripted, .times = 1 }, 1, false, true, 20009 },
        { "own block", { .ownBlock = true, .times = 1 }, 1, true, true, 0 },
        { "truncated", { .truncateTo = 20, .times = 1 }, 1, false, false, 20000 },
        { "truncated own block", { .truncateTo = 20, .ownBlock = true, .times = 1 }, 1, true, false, 20000 },
        { "corrupt", { .corrupt = true, .times = 1 }, 1, false, false, 20000 },
        { "script used up", {}, 1, false, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script.fail || c.script.reply || c.script.ownBlock || c.script.truncateTo || c.script.corrupt)
            zqcore::Script(CRZLoginAuthFunc::kCode, c.script);
        CRZLoginAuthFunc login(world.m_loginId.c_str(), world.m_password.c_str(), 0);
        const CallOutcome out = Call(login);
        EXPECT_EQ(out.answer, c.answer);
        EXPECT_EQ(out.ownBlock, c.ownBlock);
        EXPECT_EQ(out.readBack, c.readBack);
        // A reply that cannot be read leaves the preset.
        EXPECT_EQ(login.m_authResult, c.authResult);
    }
}

TEST_F(CoreTest, ReplyTooLargeForTheOfferedBufferComesInABlockOfItsOwn)
{
    const RZWorld world = zqcore::GetWorld();
    CRZLoginAuthFunc login(world.m_loginId.c_str(), world.m_password.c_str(), 0);
    const CallOutcome out = Call(login, 8);
    EXPECT_TRUE(out.ownBlock);
    EXPECT_TRUE(out.readBack);
    EXPECT_EQ(login.m_authResult, 0u);
    EXPECT_EQ(RZCO_MemoryFree(nullptr), 0);
}

TEST_F(CoreTest, FreeingABlockTwiceIsCountedNotRepeated)
{
    Register();
    zqcore::InjectEvent(CRZRefreshEvent(2));
    zqcore::WaitIdle();
    os::Message m;
    ASSERT_TRUE(os::Peek(m, os::PeekMode::Remove));
    EXPECT_EQ(zqcore::OutstandingBlocks(), m_outstandingBefore + 1);
    EXPECT_EQ(RZCO_MemoryFree(reinterpret_cast<void*>(m.lParam)), 1);
    EXPECT_EQ(RZCO_MemoryFree(reinterpret_cast<void*>(m.lParam)), 0);
    EXPECT_EQ(zqcore::BadFrees(), 1u);
    zqcore::Reset(); // clears the count for TearDown
}

TEST_F(CoreTest, SessionEventsWaitForTheSessionWindow)
{
    CRZRefreshEvent first(7), second(8);
    zqcore::InjectEvent(first, zqcore::RZScope::Session, 42);
    zqcore::InjectEvent(second, zqcore::RZScope::Session, 42);
    zqcore::InjectEvent(CRZRefreshEvent(9), zqcore::RZScope::Room, 42);
    zqcore::WaitIdle();
    EXPECT_EQ(zqcore::HeldEventCount(zqcore::RZScope::Session, 42), 2u);
    Register(); // a messenger window does not receive a session's events
    zqcore::RegisterScope(zqcore::RZScope::Session, 42, m_window, kEventMessage);
    m_recorder.Pump();
    ASSERT_EQ(m_recorder.events.size(), 2u);
    EXPECT_EQ(static_cast<CRZRefreshEvent&>(*m_recorder.events[0]).m_refreshKind, 7u);
    EXPECT_EQ(static_cast<CRZRefreshEvent&>(*m_recorder.events[1]).m_refreshKind, 8u);
    EXPECT_EQ(zqcore::HeldEventCount(zqcore::RZScope::Room, 42), 1u);
    zqcore::Reset(); // drops the room's held event
}

TEST_F(CoreTest, AWindowThatGoesGivesItsQueuedEventsBack)
{
    // The receiving program's hook, as the client installs it.
    os::SetDropHook(kEventMessage, [](const os::Message& m) { RZCO_MemoryFree(reinterpret_cast<void*>(m.lParam)); });
    EventRecorder other;
    const os::WindowId window = os::CreateWindow(other);
    CRZRegisterCallbackFunc registration(window, kEventMessage);
    ASSERT_EQ(Call(registration).answer, 1);
    zqcore::InjectEvent(CRZRefreshEvent(1));
    zqcore::WaitIdle();
    EXPECT_EQ(zqcore::OutstandingBlocks(), m_outstandingBefore + 1);
    os::DestroyWindow(window);
    os::SetDropHook(kEventMessage, {});
    EXPECT_EQ(zqcore::OutstandingBlocks(), m_outstandingBefore);
}

TEST_F(CoreTest, HeldCallWaitsUntilReleased)
{
    zqcore::Script(CRZInitializeFunc::kCode, { .hold = true, .times = 1 });
    int answer = -1;
    std::thread caller([&] {
        CRZInitializeFunc init(0x10001, 0x80000000);
        answer = Call(init).answer;
    });
    zqcore::WaitForHeldCalls(1);
    EXPECT_EQ(answer, -1);
    zqcore::ReleaseHeld();
    caller.join();
    EXPECT_EQ(answer, 1);
    auto recorded = zqcore::LastRequest(CRZInitializeFunc::kCode);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(static_cast<CRZInitializeFunc&>(*recorded).m_startUpWord, 0x10001u);
}

TEST(CoreWorldFile, ReplacesTheDemoWorld)
{
    RZWorld world;
    std::string error;
    ASSERT_TRUE(ParseRZWorld("# a small world\n"
                             "account kim 7 김철수\n"
                             "password s3cret pass\n"
                             "ticket pass-0x1F\n"
                             "statistics 1\n"
                             "status 11\n"
                             "age 24\n"
                             "config 4 0x10\n"
                             "category 1 친구들\n"
                             "friend 1 lee 8 10 0x10002 이영희  \n",
        world, error))
        << error;
    EXPECT_EQ(world.m_loginId, u"kim");
    EXPECT_EQ(world.m_nickname, u"김철수");
    EXPECT_EQ(world.m_password, u"s3cret pass");
    EXPECT_EQ(world.m_ticket, u"pass-0x1F");
    EXPECT_TRUE(world.m_statistics);
    EXPECT_EQ(world.m_status, 11u);
    EXPECT_EQ(world.m_age, 24u);
    EXPECT_EQ(world.m_config.at(4), 0x10u);
    ASSERT_EQ(world.m_friends.size(), 1u);
    EXPECT_EQ(world.m_friends[0].m_nickname, u"이영희");
    EXPECT_EQ(world.m_friends[0].m_gameCode, 0x10002u);
}

TEST(CoreWorldFile, MalformedTextNamesTheLineAndLeavesTheWorld)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        { "account kim 7 K\npassword p\nfriend 1 lee x 10 0 L\n", "line 3: expected friend <category id>" },
        { "account kim 7 K\nwhatever\n", "line 2: unknown statement \"whatever\"" },
        { "password p\n", "no account line" },
        { "account kim 7 K\n", "no password line" },
        { "account kim 7 K\npassword p\nfriend 3 lee 8 10 0 L\n", "names category 3" },
        { "account kim 7 K\npassword p\nstatus 10 extra\nconfig 1\n", "line 4: expected config" },
        { "account kim 7 K\npassword p\nstatistics 2\n", "line 3: expected statistics" },
        { "account kim 7 K\npassword p\nticket\n", "line 3: expected ticket" },
    };
    for (const auto& c : cases) {
        RZWorld world;
        world.m_loginId = u"untouched";
        std::string error;
        EXPECT_FALSE(ParseRZWorld(c.text, world, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(world.m_loginId, u"untouched");
    }
    RZWorld world;
    std::string error;
    EXPECT_FALSE(LoadRZWorldFile("/nonexistent/world.txt", world, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// The client lists every friend and guild member: a world holds no more than it lists in
// about a second, and one more is refused as a malformed line is.
TEST(CoreWorldFile, FriendsAndGuildMembersWithinTheirLimits)
{
    const struct {
        const char* what;
        const char* head; // lines before the many
        const char* line; // one of the many, then its number
        size_t limit;
        const char* message;
    } cases[] = {
        { "friends", "category 1 c\n", "friend 1 f", kMaxRZWorldFriends, "more than 100000 friends" },
        { "guild members", "guild 5 65536 1 g G\nguild 6 65536 2 h H\n", "guildmember 5 m", kMaxRZWorldGuildMembers,
            "more than 100000 guild members" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = std::string("account kim 7 K\npassword p\n") + c.head;
        const size_t firstLine = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
        for (size_t i = 0; i < c.limit; ++i) {
            std::string line = c.line + std::to_string(i) + " " + std::to_string(100 + i) + " 10 0 N\n";
            // The guild members spread over both guilds: the limit counts them all.
            if (i % 2 && line.starts_with("guildmember 5"))
                line[12] = '6';
            text += line;
        }
        RZWorld world;
        std::string error;
        EXPECT_TRUE(ParseRZWorld(text, world, error)) << error;
        text += std::string(c.line) + "last 99 10 0 N\n";
        world = RZWorld();
        world.m_loginId = u"untouched";
        EXPECT_FALSE(ParseRZWorld(text, world, error));
        EXPECT_EQ(error, "line " + std::to_string(firstLine + c.limit) + ": " + c.message);
        EXPECT_EQ(world.m_loginId, u"untouched");
    }
}

TEST(CoreWorldFile, OnlyRegularFilesWithinTheLimitAreRead)
{
    zqtest::TempHome home;
    const std::string path = (home.Path() / "world.txt").string();
    const std::string world = "account kim 7 K\npassword p\n#";
    const auto write = [&](size_t size) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << world << std::string(size - world.size(), 'x');
    };
    RZWorld loaded;
    std::string error;
    write(kMaxRZWorldFileBytes);
    EXPECT_TRUE(LoadRZWorldFile(path, loaded, error)) << error;
    EXPECT_EQ(loaded.m_loginId, u"kim");
    write(kMaxRZWorldFileBytes + 1);
    loaded = RZWorld();
    EXPECT_FALSE(LoadRZWorldFile(path, loaded, error));
    EXPECT_NE(error.find("at most"), std::string::npos) << error;
    EXPECT_TRUE(loaded.m_loginId.empty());

    EXPECT_FALSE(LoadRZWorldFile(home.Path().string(), loaded, error)) << "a folder";
    std::filesystem::remove(path);
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(path, [&] { EXPECT_FALSE(LoadRZWorldFile(path, loaded, error)); }));
}

// The world file a process starts with is read as the core library loads, beside the
// program's own start, and served from the first request that needs it. Run in a process
// of its own started with the setting; it writes what it found to the file that
// kStartedWithWorld names.
constexpr char kStartedWithWorld[] = "ZQ_CORE_TEST_STARTED_WITH_WORLD";

TEST(CoreWorldFile, TheFileTheProcessStartsWithIsServedFromTheFirstRequestThatNeedsIt)
{
    if (const char* report = std::getenv(kStartedWithWorld)) {
        CRZInitializeFunc initialise(1, 0x80000000u);
        CRZLoginAuthFunc login(u"kim", u"filepass", 0);
        const bool served = Call(initialise).answer == 1 && Call(login).answer == 1 && login.m_authResult == 0;
        std::ofstream(report) << (served ? "served" : "not served");
        return;
    }
    zqtest::TempHome home;
    const std::filesystem::path world = home.Path() / "world.txt";
    const std::filesystem::path report = home.Path() / "report.txt";
    std::ofstream(world) << "account kim 7 K\npassword filepass\ncategory 1 c\nfriend 1 lee 8 10 0 L\n";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> settings { std::string(kRZWorldFileSetting) + "=" + world.string(),
        std::string(kStartedWithWorld) + "=" + report.string() };
    for (char** setting = environ; *setting; ++setting)
        settings.emplace_back(*setting);
    std::vector<char*> env;
    for (std::string& setting : settings)
        env.push_back(setting.data());
    env.push_back(nullptr);
    std::string filter
        = "--gtest_filter=" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "."
        + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    char* argv[] = { const_cast<char*>(self.c_str()), filter.data(), nullptr };
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(report);
    const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(found, "served");
}

TEST_F(CoreTest, WorldFileFromTheSettingIsServed)
{
    const auto path = std::filesystem::temp_directory_path() / "zq_core_world_test.txt";
    {
        std::ofstream out(path);
        out << "account kim 7 K\npassword filepass\ncategory 1 c\nfriend 1 lee 8 10 0 L\n";
    }
    {
        const zqtest::ScopedEnv worldFile(kRZWorldFileSetting, path.string());
        zqcore::Reset();
    }
    std::filesystem::remove(path);
    EXPECT_EQ(Authenticate(u"kim", u"filepass"), 0u);
    zqcore::Reset();
    EXPECT_EQ(Authenticate(u"kim", u"filepass"), 20025u);
}

} // namespace
