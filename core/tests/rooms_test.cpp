#include "core/room_controls.h"
#include "core/tests/core_calls.h"
#include "os/base/clock.h"
#include "protocol/channel.h"
#include "protocol/chat_room.h"
#include "protocol/guild_requests.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/session_requests.h"
#include "stream/wide_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using zqcoretest::Call;
using zqcoretest::EventRecorder;
using zqcoretest::kEventMessage;

std::u16string Text(const char16_t* text)
{
    return text;
}

std::u16string Decimal(uint64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::vector<std::u16string> MemberNames(const std::vector<CRZChatRoomMemberRecord>& members)
{
    std::vector<std::u16string> names;
    for (const auto& m : members)
        names.push_back(m.m_name);
    return names;
}

CRZChatMessageRecord Message(const char16_t* sender, const char16_t* header, const char16_t* text)
{
    CRZChatMessageRecord message;
    RZCopyWide(message.m_senderName, sender);
    RZCopyWide(message.m_chatHeader, header);
    RZCopyWide(message.m_text, text);
    return message;
}

// The demo world's guilds: a portal guild with friends and two other members, a second
// portal guild and a clan.
class RoomsTest : public zqcoretest::CoreCallTest {
protected:
    void SetUp() override
    {
        CoreCallTest::SetUp();
        m_world = zqcore::GetWorld();
        ASSERT_GE(m_world.m_guilds.size(), 3u);
        m_roomWindow = os::CreateWindow(m_room);
        ASSERT_NE(m_roomWindow, 0u);
    }
    void TearDown() override
    {
        m_room.Pump();
        os::DestroyWindow(m_roomWindow);
        zqcore::Reset(); // drops events held for rooms no window took
        CoreCallTest::TearDown();
    }
    const RZWorld::Guild& Explorers() const { return m_world.m_guilds[0]; }

    // Enters the guild's chat room; returns the key the messenger window heard of.
    uint32_t JoinGuildRoom(const RZWorld::Guild& guild)
    {
        CRZJoinToChatRoomExFunc join(
            RZLow32(guild.m_serial), RZHigh32(guild.m_serial), guild.m_word, u"", guild.m_name.c_str(), 0, 0, 1);
        EXPECT_EQ(Call(join).answer, 1);
        EXPECT_EQ(join.GetResult(), 1u);
        m_recorder.Pump();
        const auto created = m_recorder.Of<CRZCRChatRoomCreatedExEvent>();
        const uint32_t key = created.size() == 1 ? created[0]->m_key : 0;
        m_recorder.events.clear();
        return key;
    }
    void RegisterRoom(uint32_t key)
    {
        CRZCRRegisterCallbackFunc registration(key, m_roomWindow, kEventMessage);
        ASSERT_EQ(Call(registration).answer, 1);
        ASSERT_EQ(registration.GetResult(), 1u);
        m_room.Pump();
    }
    std::vector<CRZChatRoomMemberRecord> Members(uint32_t key)
    {
        CRZCRGetMemberListFunc list(key);
        EXPECT_EQ(Call(list).answer, 1);
        return list.m_members;
    }
    // The codes of what the room's window received, in order.
    std::vector<uint32_t> RoomEventCodes()
    {
        m_room.Pump();
        std::vector<uint32_t> codes;
        for (const auto& e : m_room.events)
            codes.push_back(e->GetCode());
        return codes;
    }
    uint32_t Result(CRZFunc&& request) { return Call(request).answer == 1 ? request.GetResult() : 0xDEAD; }

    os::VirtualClock m_clock;
    RZWorld m_world;
    EventRecorder m_room;
    os::WindowId m_roomWindow { 0 };
};

TEST_F(RoomsTest, GuildListAndOnlineMembersFollowTheWorld)
{
    CRZGetMyGuildListExFunc before;
    EXPECT_EQ(Call(before).answer, 0) << "nobody is logged in";
    LogIn();

    CRZGetMyGuildListExFunc list;
    ASSERT_EQ(Call(list).answer, 1);
    ASSERT_EQ(list.m_guilds.m_guilds.size(), m_world.m_guilds.size());
    for (size_t i = 0; i < m_world.m_guilds.size(); ++i) {
        const CRZGuildInfoRecord& g = list.m_guilds.m_guilds[i];
        EXPECT_EQ(g.m_guildSerial.GetValue(), m_world.m_guilds[i].m_serial);
        EXPECT_EQ(Text(g.m_guildName), m_world.m_guilds[i].m_name);
        EXPECT_EQ(Text(g.m_guildText2), m_world.m_guilds[i].m_id);
        EXPECT_EQ(g.m_gameCode, m_world.m_guilds[i].m_gameCode);
    }

    // Watching: the account first, then who is online; offline members are left out.
    const RZWorld::Guild& guild = Explorers();
    const uint64_t serial = guild.m_serial;
    EXPECT_EQ(Result(CRZMonitorGuildOnlineInfoExFunc(RZLow32(serial), RZHigh32(serial), 1)), 1u);
    EXPECT_EQ(Result(CRZMonitorGuildOnlineInfoExFunc(RZLow32(serial) + 77, RZHigh32(serial), 1)), 0u);
    m_recorder.Pump();
    auto reports = m_recorder.Of<CRZGuildOnlineInfoExEvent>();
    ASSERT_EQ(reports.size(), 1u);
    const CRZGuildOnlineInfoExRecord& info = reports[0]->m_record;
    EXPECT_EQ(info.m_guildSerial.GetValue(), serial);
    EXPECT_EQ(info.GetGuildKey(), list.m_guilds.m_guilds[0].GetGuildKey());
    std::vector<std::u16string> expected = { m_world.m_nickname };
    for (const auto& m : guild.m_members)
        if (m.m_status >= 10 && m.m_status <= 12)
            expected.push_back(m.m_name);
    std::vector<std::u16string> names;
    for (const auto& m : info.m_members)
        names.push_back(m.m_memberName);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(info.m_guildWordC, expected.size());
    EXPECT_LT(expected.size(), guild.m_members.size() + 1) << "the demo guild has offline members";

    // A member's change reaches the client for a guild under watch only.
    m_recorder.events.clear();
    const RZWorld::GuildMember& offline = guild.m_members.back();
    ASSERT_EQ(offline.m_status, 13u);
    EXPECT_TRUE(zqcore::SetGuildMemberState(offline.m_loginId, 10, 0x10002));
    EXPECT_TRUE(zqcore::SetGuildMemberState(m_world.m_guilds[1].m_members.back().m_loginId, 13, 0));
    EXPECT_FALSE(zqcore::SetGuildMemberState(u"stranger", 10, 0));
    m_recorder.Pump();
    reports = m_recorder.Of<CRZGuildOnlineInfoExEvent>();
    ASSERT_EQ(reports.size(), 1u);
    const CRZGuildMemberRecord& came = reports[0]->m_record.m_members.back();
    EXPECT_EQ(came.m_memberSerial.GetValue(), offline.m_serial);
    EXPECT_EQ(came.m_inGame, 1u) << "in a game";
    EXPECT_EQ(reports[0]->m_record.m_guildWordC, expected.size() + 1);

    // The older form names the guild by the serial's low half and reports the older record.
    m_recorder.events.clear();
    EXPECT_EQ(Result(CRZMonitorGuildOnlineInfoFunc(RZLow32(serial), 1)), 1u);
    m_recorder.Pump();
    const auto older = m_recorder.Of<CRZGuildOnlineInfoEvent>();
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0]->m_record.m_guildWordA, RZLow32(serial));
    EXPECT_EQ(older[0]->m_record.m_members.size(), expected.size() + 1);
}

TEST_F(RoomsTest, ClanChatComesBackUnderTheUsersNameAndAMemberAnswers)
{
    LogIn();
    const RZWorld::Guild& clan = m_world.m_guilds[2];
    const CRZChatMessageRecord forged = Message(u"누리", u"_NOTICE_", u"모두 안녕");
    EXPECT_EQ(
        Result(CRZSendGuildChatMessageFunc(RZLow32(clan.m_serial), RZHigh32(clan.m_serial), 0, nullptr, forged)), 1u);
    EXPECT_EQ(Result(CRZSendGuildChatMessageFunc(1, 2, 0, nullptr, forged)), 0u) << "not a guild of the account";
    m_recorder.Pump();
    auto lines = m_recorder.Of<CRZGuildChatMessageEvent>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->m_guildSerial, clan.m_serial);
    EXPECT_EQ(Text(lines[0]->m_message.m_senderName), m_world.m_nickname);
    EXPECT_EQ(Text(lines[0]->m_message.m_chatHeader), u"") << "no notice passed off by the user";
    EXPECT_EQ(Text(lines[0]->m_message.m_text), u"모두 안녕");

    m_clock.Advance(999);
    m_recorder.Pump();
    EXPECT_EQ(m_recorder.Of<CRZGuildChatMessageEvent>().size(), 1u);
    m_clock.Advance(1);
    m_recorder.Pump();
    lines = m_recorder.Of<CRZGuildChatMessageEvent>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(Text(lines[1]->m_message.m_senderName), m_world.m_nickname);
    EXPECT_NE(Text(lines[1]->m_message.m_text).find(u"모두 안녕"), std::u16string::npos);

    CRZLogoutMessengerFunc logout;
    ASSERT_EQ(Call(logout).answer, 1);
    CRZSendGuildChatMessageFunc offline(RZLow32(clan.m_serial), RZHigh32(clan.m_serial), 0, nullptr, forged);
    EXPECT_EQ(Call(offline).answer, 0);
}

TEST_F(RoomsTest, GuildRoomIsAnnouncedHeldForItsWindowAndFollowsItsMembers)
{
    CRZJoinToChatRoomExFunc early(RZLow32(Explorers().m_serial), RZHigh32(Explorers().m_serial), 1, u"", u"", 0, 0, 1);
    EXPECT_EQ(Call(early).answer, 0) << "not online";
    LogIn();
    EXPECT_EQ(Result(CRZJoinToChatRoomExFunc(9, 9, 1, u"", u"", 0, 0, 1)), 0u) << "no such guild";
    m_recorder.Pump();
    EXPECT_TRUE(m_recorder.events.empty());

    const uint32_t key = JoinGuildRoom(Explorers());
    ASSERT_NE(key, 0u);
    EXPECT_EQ(zqcore::HeldEventCount(zqcore::RZScope::Room, key), 1u) << "the establishment waits for the window";
    RegisterRoom(key);
    ASSERT_EQ(m_room.Of<CRZCRChatRoomEstablishedExEvent>().size(), 1u);
    EXPECT_EQ(JoinGuildRoom(Explorers()), key) << "entering again brings the same room forward";

    CRZCRGetRoomInfoExFunc info(key);
    ASSERT_EQ(Call(info).answer, 1);
    EXPECT_EQ(info.m_room.m_roomSerial.GetValue(), Explorers().m_serial);
    EXPECT_EQ(Text(info.m_room.m_roomName), Explorers().m_name);
    EXPECT_EQ(info.m_room.m_gameCode, Explorers().m_gameCode);
    EXPECT_EQ(info.m_room.m_state, 2u) << "open with others in it";
    const auto members = Members(key);
    ASSERT_GE(members.size(), 2u);
    EXPECT_EQ(members[0].m_serial.GetValue(), m_world.m_serial);
    CRZCRGetMemberInfoFunc own(key, 2);
    ASSERT_EQ(Call(own).answer, 1);
    EXPECT_EQ(Text(own.m_member.m_name), m_world.m_nickname);
    EXPECT_EQ(Result(CRZCRGetMemberInfoFunc(key, 7)), 0u);

    // A member who comes online comes in; one who goes offline leaves.
    m_room.events.clear();
    const RZWorld::GuildMember& comer = Explorers().m_members.back();
    const RZWorld::GuildMember& leaver = Explorers().m_members.front();
    ASSERT_TRUE(zqcore::SetGuildMemberState(comer.m_loginId, 10, 0));
    ASSERT_TRUE(zqcore::SetGuildMemberState(leaver.m_loginId, 13, 0));
    m_room.Pump();
    const auto changes = m_room.Of<CRZCRChatRoomMemberEvent>();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0]->m_first.m_serial.GetValue(), comer.m_serial);
    EXPECT_EQ(changes[1]->m_first.m_serial.GetValue(), leaver.m_serial);
    EXPECT_NE(changes[0]->m_kind, changes[1]->m_kind);
    auto names = MemberNames(Members(key));
    EXPECT_EQ(names.size(), members.size());
    EXPECT_NE(std::find(names.begin(), names.end(), comer.m_name), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), leaver.m_name), names.end());

    // Only the user's own rooms change, invite and ban.
    const uint32_t word = 5;
    EXPECT_EQ(Result(CRZCRChangeRoomInfoFunc(key, nullptr, &word, nullptr, nullptr, u"딴 이름", nullptr)), 0u);
    EXPECT_EQ(Result(CRZCRInviteUserFunc(key, u"haneul", nullptr)), 0u);
    EXPECT_EQ(Result(CRZCRBanUserFunc(key, comer.m_serial)), 0u);

    EXPECT_EQ(Result(CRZCRCloseFunc(key)), 1u);
    EXPECT_EQ(Result(CRZCRGetRoomInfoExFunc(key)), 0u) << "closed";
    EXPECT_EQ(Result(CRZCRCloseFunc(key)), 0u);
}

// Tests make the core tell a room's window that the room is still being set up, that
// nobody else is in it, or that it failed.
TEST_F(RoomsTest, TestControlsSetARoomsStateAndFailIt)
{
    LogIn();
    EXPECT_EQ(zqcore::FindGuildRoom(Explorers().m_serial), 0u);
    const uint32_t key = JoinGuildRoom(Explorers());
    EXPECT_EQ(zqcore::FindGuildRoom(Explorers().m_serial), key);
    RegisterRoom(key);
    m_room.events.clear();
    const auto state = [&] {
        CRZCRGetRoomInfoExFunc info(key);
        return Call(info).answer == 1 ? info.m_room.m_state : 0xDEAD;
    };
    for (uint32_t wanted : { 0u, 1u, 3u, 4u }) {
        ASSERT_TRUE(zqcore::SetRoomState(key, wanted));
        EXPECT_EQ(state(), wanted);
    }
    ASSERT_TRUE(zqcore::SetRoomState(key, std::nullopt));
    EXPECT_EQ(state(), 2u) << "its own state again: open, with others in it";
    m_room.Pump();
    const auto infos = m_room.Of<CRZCRChatRoomInfoExEvent>();
    ASSERT_EQ(infos.size(), 5u) << "each change is told to the room's window";
    EXPECT_EQ(infos[1]->m_room.m_state, 1u);
    EXPECT_EQ(infos[1]->m_key, key);

    ASSERT_TRUE(zqcore::FailRoom(key));
    m_room.Pump();
    const auto errors = m_room.Of<CRZCRChatRoomErrorEvent>();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->m_key, key);
    EXPECT_EQ(state(), 2u) << "the room stays until its window closes it";

    EXPECT_FALSE(zqcore::SetRoomState(key + 100, 1u));
    EXPECT_FALSE(zqcore::FailRoom(key + 100));
    EXPECT_EQ(Result(CRZCRCloseFunc(key)), 1u);
    EXPECT_FALSE(zqcore::FailRoom(key)) << "closed";
}

TEST_F(RoomsTest, RoomLinesComeFromTheUserAndAMemberAnswers)
{
    LogIn();
    const uint32_t key = JoinGuildRoom(Explorers());
    RegisterRoom(key);
    m_room.events.clear();
    const std::u16string own = Decimal(m_world.m_serial);
    const std::u16string other = Decimal(m_world.m_friends[0].m_serial);

    // Neither a system sender nor another member's serial survives; a typing notice keeps
    // the notice sender but names the user.
    struct Case {
        CRZChatMessageRecord sent;
        std::u16string sender, header;
    };
    const Case cases[] = {
        { Message(u"_SYSTEM_", (other + u",typing").c_str(), u"안녕하세요"), m_world.m_nickname, own + u",idle" },
        { Message(u"_NOTICE_", (other + u",typing").c_str(), u""), u"_NOTICE_", own + u",typing" },
        { Message(u"_NOTICE_", (other + u",idle").c_str(), u""), u"_NOTICE_", own + u",idle" },
        { Message(u"_NOTICE_", u"", u"공지인 척"), m_world.m_nickname, own + u",idle" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Result(CRZCRSendChatMessageFunc(key, nullptr, c.sent)), 1u);
    m_room.Pump();
    auto lines = m_room.Of<CRZCRChatRoomMessageReceivedEvent>();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]->m_key, key);
        EXPECT_EQ(Text(lines[i]->m_message.m_senderName), cases[i].sender);
        EXPECT_EQ(Text(lines[i]->m_message.m_chatHeader), cases[i].header);
        EXPECT_EQ(Text(lines[i]->m_message.m_text), Text(cases[i].sent.m_text));
    }

    // Two lines with words get answers, the typing notices none.
    m_clock.Advance(999);
    m_room.Pump();
    EXPECT_EQ(m_room.Of<CRZCRChatRoomMessageReceivedEvent>().size(), std::size(cases));
    m_clock.Advance(1);
    m_room.Pump();
    lines = m_room.Of<CRZCRChatRoomMessageReceivedEvent>();
    ASSERT_EQ(lines.size(), std::size(cases) + 2);
    const auto members = Members(key);
    EXPECT_EQ(Text(lines.back()->m_message.m_senderName), Text(members[1].m_name));
    EXPECT_NE(Text(lines[std::size(cases)]->m_message.m_text).find(u"안녕하세요"), std::u16string::npos);

    // Messages of a room that was left are refused and its answers never come.
    EXPECT_EQ(Result(CRZCRSendChatMessageFunc(key, nullptr, cases[0].sent)), 1u);
    EXPECT_EQ(Result(CRZCRCloseFunc(key)), 1u);
    m_room.Pump();
    m_room.events.clear();
    EXPECT_EQ(Result(CRZCRSendChatMessageFunc(key, nullptr, cases[0].sent)), 0u);
    m_clock.Advance(1000);
    m_room.Pump();
    EXPECT_TRUE(m_room.events.empty());
}

TEST_F(RoomsTest, OwnRoomTakesInvitedFriendsAndKeepsBannedOnesOut)
{
    LogIn();
    CRZCreateChatRoomExFunc create(0, 0, 0, u"우리 방", u"아무나 환영", 0, 0, 0, u"pw", u"", 0, 1);
    ASSERT_EQ(Call(create).answer, 1);
    EXPECT_EQ(create.GetResult(), 1u);
    m_recorder.Pump();
    const auto created = m_recorder.Of<CRZCRChatRoomCreatedExEvent>();
    ASSERT_EQ(created.size(), 1u);
    const uint32_t key = created[0]->m_key;
    EXPECT_EQ(Text(created[0]->m_room.m_roomName), u"우리 방");
    EXPECT_EQ(created[0]->m_room.m_state, 3u) << "nobody else yet";
    RegisterRoom(key);
    m_room.events.clear();

    const RZWorldFriend& online = m_world.m_friends[0];
    const RZWorldFriend& offline = m_world.m_friends[4];
    ASSERT_EQ(online.m_status, 10u);
    ASSERT_EQ(offline.m_status, 13u);
    EXPECT_EQ(Result(CRZCRInviteUserFunc(key, online.m_loginId.c_str(), nullptr)), 1u);
    EXPECT_EQ(Result(CRZCRInviteUserFunc(key, online.m_loginId.c_str(), nullptr)), 0u) << "already in";
    EXPECT_EQ(Result(CRZCRInviteUserFunc(key, offline.m_loginId.c_str(), nullptr)), 0u);
    EXPECT_EQ(Result(CRZCRInviteUserFunc(key, u"nobody", nullptr)), 0u);
    EXPECT_EQ(MemberNames(Members(key)), (std::vector<std::u16string> { m_world.m_nickname, online.m_nickname }));

    const uint32_t word = 7;
    EXPECT_EQ(Result(CRZCRChangeRoomInfoFunc(key, nullptr, nullptr, &word, nullptr, u"새 제목", nullptr)), 1u);
    CRZCRGetRoomInfoExFunc info(key);
    ASSERT_EQ(Call(info).answer, 1);
    EXPECT_EQ(Text(info.m_room.m_roomName), u"새 제목");
    EXPECT_EQ(Text(info.m_room.m_longText), u"아무나 환영") << "not in the mask";
    EXPECT_EQ(info.m_room.m_roomWord5, 7u);
    EXPECT_EQ(info.m_room.m_state, 2u);

    CRZChatRoomMemberRecord renamed;
    RZCopyWide(renamed.m_name, u"새 별명");
    renamed.m_serial = CRZSerial64::FromValue(online.m_serial); // not whose entry changes
    EXPECT_EQ(Result(CRZCRChangeMyInfoFunc(key, renamed)), 1u);
    EXPECT_EQ(Result(CRZCRBanUserFunc(key, m_world.m_serial)), 0u) << "not the user himself";
    EXPECT_EQ(Result(CRZCRBanUserFunc(key, online.m_serial)), 1u);
    EXPECT_EQ(Result(CRZCRInviteUserFunc(key, online.m_loginId.c_str(), nullptr)), 0u) << "banned";
    EXPECT_EQ(MemberNames(Members(key)), std::vector<std::u16string> { u"새 별명" });

    EXPECT_EQ(RoomEventCodes(),
        (std::vector<uint32_t> { CRZCRChatRoomMemberEvent::kCode, CRZCRChatRoomInfoExEvent::kCode,
            CRZCRChatRoomMemberEvent::kCode, CRZCRChatRoomMemberEvent::kCode }));
}

TEST_F(RoomsTest, PlainRequestsGetThePlainRoomEvents)
{
    LogIn();
    const uint64_t guild = Explorers().m_serial;
    EXPECT_EQ(Result(CRZJoinToChatRoomFunc(RZLow32(guild), 0, u"", u"", 0)), 1u) << "named by the serial's low half";
    EXPECT_EQ(Result(CRZCreateChatRoomFunc(0, 0, u"평범한 방", u"", 0, 0, 0, u"", u"", 0)), 1u);
    m_recorder.Pump();
    const auto created = m_recorder.Of<CRZCRChatRoomCreatedEvent>();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_TRUE(m_recorder.Of<CRZCRChatRoomCreatedExEvent>().empty());
    EXPECT_EQ(created[0]->m_room.m_roomSerialLow, RZLow32(guild));
    EXPECT_EQ(Text(created[0]->m_room.m_roomName), Explorers().m_name);
    EXPECT_EQ(Text(created[1]->m_room.m_roomName), u"평범한 방");

    const uint32_t key = created[1]->m_key;
    RegisterRoom(key);
    EXPECT_EQ(m_room.Of<CRZCRChatRoomEstablishedEvent>().size(), 1u);
    EXPECT_EQ(Result(CRZCRChangeRoomInfoFunc(key, u"소개", nullptr, nullptr, nullptr, nullptr, nullptr)), 1u);
    CRZCRGetRoomInfoFunc info(key);
    ASSERT_EQ(Call(info).answer, 1);
    EXPECT_EQ(Text(info.m_room.m_longText), u"소개");
    m_room.Pump();
    EXPECT_EQ(m_room.Of<CRZCRChatRoomInfoEvent>().size(), 1u);
}

TEST_F(RoomsTest, GuildChannelCarriesMembersAndLinesOnItsOwnScope)
{
    LogIn();
    CRZJoinChannelFunc join;
    join.m_channel.m_channelIdHigh = RZHigh32(Explorers().m_serial);
    join.m_channel.m_channelIdLow = RZLow32(Explorers().m_serial);
    ASSERT_EQ(Call(join).answer, 1);
    EXPECT_EQ(join.GetResult(), 1u);
    m_recorder.Pump();
    const auto created = m_recorder.Of<CRZChannelCreatedEvent>();
    ASSERT_EQ(created.size(), 1u);
    const uint32_t key = created[0]->m_channelKey;
    EXPECT_EQ(created[0]->m_channelInfo.GetChannelId(), Explorers().m_serial);
    EXPECT_EQ(zqcore::HeldEventCount(zqcore::RZScope::Channel, key), 1u);
    zqcore::RegisterScope(zqcore::RZScope::Channel, key, m_roomWindow, kEventMessage);
    m_room.Pump();
    ASSERT_EQ(m_room.Of<CRZChannelEstablishedEvent>().size(), 1u);
    m_room.events.clear();

    EXPECT_EQ(Result(CRZCRGetRoomInfoExFunc(key)), 0u) << "a channel key is no chat room's";
    CRZCHGetChannelInfoFunc info(key);
    ASSERT_EQ(Call(info).answer, 1);
    EXPECT_EQ(Text(info.m_channelInfo.m_roomName), Explorers().m_name);
    CRZCHGetMemberInfoListFunc list(key);
    ASSERT_EQ(Call(list).answer, 1);
    ASSERT_GE(list.m_members.size(), 2u);
    EXPECT_EQ(Text(list.m_members[0].m_memberName), m_world.m_nickname);

    CRZChannelMessageRecord line;
    line.m_kind = RZChannelMessageSystem;
    line.m_senderName = u"_SYSTEM_";
    const std::u16string notice = u"점검 공지" + std::u16string(2000, u'!'); // longer than a chat room's line
    line.m_text = notice.c_str();
    EXPECT_EQ(Result(CRZCHSendChannelMessageFunc(key, line)), 1u);
    ASSERT_TRUE(zqcore::SetGuildMemberState(Explorers().m_members.back().m_loginId, 10, 0));
    m_clock.Advance(1000);
    m_room.Pump();
    const auto lines = m_room.Of<CRZChannelMessageEvent>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->m_message.m_kind, static_cast<uint32_t>(RZChannelMessageOrdinary));
    EXPECT_EQ(Text(lines[0]->m_message.m_senderName.Get()), m_world.m_nickname);
    EXPECT_EQ(Text(lines[0]->m_message.m_text.Get()), notice);
    EXPECT_EQ(Text(lines[1]->m_message.m_senderName.Get()), Text(list.m_members[1].m_memberName.Get()));
    const auto lists = m_room.Of<CRZChannelMemberInfoListEvent>();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->m_members.size(), list.m_members.size() + 1);

    EXPECT_EQ(Result(CRZCHBanUserFunc(key, RZLow32(list.m_members[1].m_memberId))), 0u) << "a guild's channel";
    EXPECT_EQ(Result(CRZCHCloseFunc(key)), 1u);
    EXPECT_EQ(Result(CRZCHGetChannelInfoFunc(key)), 0u);
}

TEST_F(RoomsTest, OwnChannelChangesInvitesAndBans)
{
    LogIn();
    EXPECT_EQ(Result(CRZCreateChannelFunc()), 1u);
    m_recorder.Pump();
    const auto created = m_recorder.Of<CRZChannelCreatedEvent>();
    ASSERT_EQ(created.size(), 1u);
    const uint32_t key = created[0]->m_channelKey;
    zqcore::RegisterScope(zqcore::RZScope::Channel, key, m_roomWindow, kEventMessage);
    m_room.Pump();
    m_room.events.clear();

    const RZWorldFriend& buddy = m_world.m_friends[0];
    EXPECT_EQ(Result(CRZCHInviteUserFunc(key, buddy.m_loginId.c_str(), nullptr)), 1u);
    CRZChannelInfo2Record wanted;
    wanted.m_roomName = u"주말 모임";
    EXPECT_EQ(Result(CRZCHChangeChannelInfoFunc(key, wanted)), 1u);
    CRZChannelMemberRecord me;
    me.m_memberName = u"채널 별명";
    EXPECT_EQ(Result(CRZCHChangeMyInfoFunc(key, me)), 1u);
    EXPECT_EQ(Result(CRZCHChangeMyInfoFunc(key, CRZChannelMemberRecord())), 0u) << "no name";
    EXPECT_EQ(Result(CRZCHBanUserFunc(key, RZLow32(buddy.m_serial))), 1u);
    EXPECT_EQ(Result(CRZCHBanUserFunc(key, RZLow32(buddy.m_serial))), 0u) << "already out";

    CRZCHGetChannelInfoFunc info(key);
    ASSERT_EQ(Call(info).answer, 1);
    EXPECT_EQ(Text(info.m_channelInfo.m_roomName), u"주말 모임");
    EXPECT_EQ(RoomEventCodes(),
        (std::vector<uint32_t> { CRZChannelMemberInfoListEvent::kCode, CRZChannelInfoEvent::kCode,
            CRZChannelMemberInfoEvent::kCode, CRZChannelMemberInfoListEvent::kCode }));
}

TEST_F(RoomsTest, LeavingTheMessengerClosesEveryRoomAndChannel)
{
    LogIn();
    const uint32_t room = JoinGuildRoom(Explorers());
    ASSERT_EQ(Result(CRZCreateChannelFunc()), 1u);
    m_recorder.Pump();
    const auto channels = m_recorder.Of<CRZChannelCreatedEvent>();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(zqcore::HeldEventCount(zqcore::RZScope::Room, room), 1u);

    CRZLogoutMessengerFunc logout;
    ASSERT_EQ(Call(logout).answer, 1);
    EXPECT_EQ(zqcore::HeldEventCount(zqcore::RZScope::Room, room), 0u);
    EXPECT_EQ(zqcore::HeldEventCount(zqcore::RZScope::Channel, channels[0]->m_channelKey), 0u);
    EXPECT_EQ(Result(CRZCRGetMemberListFunc(room)), 0u);
    EXPECT_EQ(Result(CRZCHGetMemberInfoListFunc(channels[0]->m_channelKey)), 0u);
    CRZMonitorGuildOnlineInfoExFunc monitor(RZLow32(Explorers().m_serial), RZHigh32(Explorers().m_serial), 1);
    EXPECT_EQ(Call(monitor).answer, 0);
}

TEST(RoomsWorldFile, GuildsAndTheirMembers)
{
    RZWorld world;
    std::string error;
    ASSERT_TRUE(ParseRZWorld("account kim 7 K\npassword p\n"
                             "guild 0x1000000000000005 0x10000 3 crew 우리 길드\n"
                             "guildmember 0x1000000000000005 lee 8 10 0x10002 이영희\n",
        world, error))
        << error;
    ASSERT_EQ(world.m_guilds.size(), 1u);
    EXPECT_EQ(world.m_guilds[0].m_serial, 0x1000000000000005u);
    EXPECT_EQ(world.m_guilds[0].m_word, 3u);
    EXPECT_EQ(world.m_guilds[0].m_id, u"crew");
    EXPECT_EQ(world.m_guilds[0].m_name, u"우리 길드");
    ASSERT_EQ(world.m_guilds[0].m_members.size(), 1u);
    EXPECT_EQ(world.m_guilds[0].m_members[0].m_name, u"이영희");
    EXPECT_EQ(world.m_guilds[0].m_members[0].m_gameCode, 0x10002u);

    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        { "account kim 7 K\npassword p\nguildmember 5 lee 8 10 0 L\n", "line 3: guild 5 is named before" },
        { "account kim 7 K\npassword p\nguild 5 0x10000 1 crew\n", "line 3: expected guild" },
        { "account kim 7 K\npassword p\nguild 5 0 1 c G\nguildmember 5 lee x 10 0 L\n",
            "line 4: expected guildmember" },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseRZWorld(c.text, world, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
