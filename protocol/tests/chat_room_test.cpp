#include "protocol/chat_room.h"
#include "protocol/tests/object_checks.h"

#include <gtest/gtest.h>

using namespace prototest;

namespace {

CRZChatRoomMemberRecord Member(const char16_t* loginId, uint32_t word)
{
    CRZChatRoomMemberRecord member;
    RZCopyWide(member.m_loginId, loginId);
    member.m_serial = CRZSerial64(0x11, 0x22);
    member.m_memberWord5 = word;
    return member;
}

CRZChatMessageRecord Message(const char16_t* text)
{
    CRZChatMessageRecord message;
    message.m_messageWord1 = 3;
    RZCopyWide(message.m_senderName, u"me");
    RZCopyWide(message.m_text, text);
    return message;
}

CRZChatRoomInfoRecord Room()
{
    CRZChatRoomInfoRecord room;
    room.m_roomWord1 = 9;
    RZCopyWide(room.m_longText, u"room");
    room.m_roomValue = 0x0102030405060708;
    return room;
}

CRZChatRoomInfoExRecord RoomEx()
{
    CRZChatRoomInfoExRecord room(Room());
    room.m_roomSerial = CRZSerial64(5, 6);
    return room;
}

TEST(ChatRoom, EveryClassRoundTripsPopulatedAndSurvivesEveryCut)
{
    ShortFiller fill;
    const uint64_t words[kRZMessageWords] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFFFFFF00000001 };
    std::vector<Populated> rows = {
        { "register callback", [] { return std::make_unique<CRZCRRegisterCallbackFunc>(1, 0x10, 0x49D); } },
        { "close", [] { return std::make_unique<CRZCRCloseFunc>(2); } },
        { "get room info",
            [] {
                auto f = std::make_unique<CRZCRGetRoomInfoFunc>(3);
                f->m_room = Room();
                return f;
            } },
        { "change room info",
            [&] {
                auto f = std::make_unique<CRZCRChangeRoomInfoFunc>();
                f->m_requestValue = 4;
                f->m_mask = 0x3F;
                fill.All(f->m_text, f->m_word1, f->m_word2, f->m_word3, f->m_value, f->m_shortText);
                return f;
            } },
        { "change my info", [] { return std::make_unique<CRZCRChangeMyInfoFunc>(5, Member(u"m", 1)); } },
        { "get member list",
            [] {
                auto f = std::make_unique<CRZCRGetMemberListFunc>(6);
                f->m_members = { Member(u"a", 1), Member(u"b", 2) };
                return f;
            } },
        { "invite user",
            [&] {
                auto f = std::make_unique<CRZCRInviteUserFunc>();
                fill.All(f->m_text1, f->m_text2);
                return f;
            } },
        { "ban user", [] { return std::make_unique<CRZCRBanUserFunc>(8, 0x8877665544332211); } },
        { "send chat message", [&] { return std::make_unique<CRZCRSendChatMessageFunc>(9, words, Message(u"hi")); } },
        { "get member info",
            [] {
                auto f = std::make_unique<CRZCRGetMemberInfoFunc>(10, 2);
                f->m_member = Member(u"x", 7);
                return f;
            } },
        { "get room info ex",
            [] {
                auto f = std::make_unique<CRZCRGetRoomInfoExFunc>(11);
                f->m_room = RoomEx();
                return f;
            } },
        { "created", [] { return std::make_unique<CRZCRChatRoomCreatedEvent>(1, Room(), Member(u"c", 1)); } },
        { "established", [] { return std::make_unique<CRZCRChatRoomEstablishedEvent>(2, Room(), Member(u"e", 2)); } },
        { "error", [] { return std::make_unique<CRZCRChatRoomErrorEvent>(3, 0x77); } },
        { "member",
            [] {
                auto e = std::make_unique<CRZCRChatRoomMemberEvent>(4, std::vector { Member(u"l", 1) });
                e->m_first = Member(u"f", 2);
                e->m_second = Member(u"s", 3);
                return e;
            } },
        { "info", [] { return std::make_unique<CRZCRChatRoomInfoEvent>(5, Room(), Member(u"i", 1)); } },
        { "message received",
            [] { return std::make_unique<CRZCRChatRoomMessageReceivedEvent>(6, Message(u"yo"), 0xAB, 0xCD); } },
        { "created ex", [] { return std::make_unique<CRZCRChatRoomCreatedExEvent>(7, RoomEx(), Member(u"c", 1)); } },
        { "established ex",
            [] { return std::make_unique<CRZCRChatRoomEstablishedExEvent>(8, RoomEx(), Member(u"e", 1)); } },
        { "info ex", [] { return std::make_unique<CRZCRChatRoomInfoExEvent>(9, RoomEx(), Member(u"i", 1)); } },
    };
    CheckPopulated(rows);
}

TEST(ChatRoom, ChangeRoomInfoCarriesTheMaskedFieldsInBitOrder)
{
    const uint32_t word2 = 0x11223344;
    CRZCRChangeRoomInfoFunc some(7, nullptr, nullptr, &word2, nullptr, u"ab", nullptr);
    uint32_t key = 0;
    EXPECT_EQ(RequestBody(some, &key), Hex("24 00 00 00 | 44 33 22 11 | 08 61 00 62 00"));
    EXPECT_EQ(key, 7u);

    CRZCRChangeRoomInfoFunc read;
    RZCopyWide(read.m_text, u"kept");
    read.m_word1 = 5;
    read.SetRequest();
    Received body("01 01 6F 66  11 00 00 00 | 07 00 00 00 | 24 00 00 00 | 44 33 22 11 | 08 61 00 62 00");
    EXPECT_EQ(read.Deserialize(body.stream), 1);
    EXPECT_EQ(read.m_mask, 0x24u);
    EXPECT_EQ(read.m_word2, word2);
    EXPECT_EQ(std::u16string(read.m_shortText), u"ab");
    EXPECT_EQ(std::u16string(read.m_text), u"kept");
    EXPECT_EQ(read.m_word1, 5u);

    CRZCRChangeRoomInfoFunc none(7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(RequestBody(none), Hex("00 00 00 00"));

    const uint32_t w1 = 1, w2 = 2, w3 = 3;
    const uint64_t value = 0x0102030405060708;
    CRZCRChangeRoomInfoFunc all(7, u"x", &w1, &w2, &w3, u"y", &value);
    EXPECT_EQ(RequestBody(all),
        Hex("3F 00 00 00 | 04 78 00 | 01 00 00 00 | 02 00 00 00 | 03 00 00 00 | 08 07 06 05 04 03 02 01 | 04 79 00"));

    // Bits beyond the six select nothing but stay in the mask.
    CRZCRChangeRoomInfoFunc extra;
    extra.SetRequest();
    Received extraBits("01 01 6F 66  0C 00 00 00 | 00 00 00 00 | C4 00 00 00 | 09 00 00 00");
    EXPECT_EQ(extra.Deserialize(extraBits.stream), 1);
    EXPECT_EQ(extra.m_mask, 0xC4u);
    EXPECT_EQ(extra.m_word2, 9u);
    EXPECT_EQ(RequestBody(extra), Hex("C4 00 00 00 | 09 00 00 00"));

    // Texts are cut to their capacity less one.
    const std::u16string longText(2000, u't');
    CRZCRChangeRoomInfoFunc cut(1, longText.c_str(), nullptr, nullptr, nullptr, longText.c_str(), nullptr);
    EXPECT_EQ(std::u16string(cut.m_text).size(), 1023u);
    EXPECT_EQ(std::u16string(cut.m_shortText).size(), 63u);
}

TEST(ChatRoom, SendChatMessageWritesTenWordsBeforeTheMessage)
{
    const CRZChatMessageRecord message = Message(u"m");
    CRZChatMessageRecord written = message;
    const std::string messageHex = RecordHex(written);

    CRZCRSendChatMessageFunc noWords(3, nullptr, message);
    EXPECT_EQ(RequestBody(noWords), Hex(streamtest::Z(80) + messageHex));

    const uint64_t words[kRZMessageWords] = { 0x0000000200000001, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA };
    CRZCRSendChatMessageFunc withWords(3, words, message);
    EXPECT_EQ(RequestBody(withWords),
        Hex("01 00 00 00 02 00 00 00 " + streamtest::Z(64) + "AA 00 00 00 00 00 00 00" + messageHex));
    withWords.m_result = 1;
    withWords.SetReply();
    EXPECT_EQ(Written(withWords), Hex("01 01 6F 66  04 00 00 00 | 01 00 00 00"));
}

TEST(ChatRoom, BanUserIdTravelsLowHalfFirst)
{
    CRZCRBanUserFunc ban(4, 0x0000000100000002);
    EXPECT_EQ(RequestBody(ban), Hex("02 00 00 00 01 00 00 00"));
}

TEST(ChatRoom, MemberEventKindsFollowTheirConstructors)
{
    CRZChatRoomMemberRecord empty;
    const std::string emptyHex = RecordHex(empty);
    CRZCRChatRoomMemberEvent keyOnly(0x2A);
    EXPECT_EQ(EventBody(keyOnly), Hex("2A 00 00 00 | 06 00 00 00 | 00 00 00 00" + emptyHex + emptyHex));

    EXPECT_EQ(CRZCRChatRoomMemberEvent().m_kind, 0u);
    EXPECT_EQ(CRZCRChatRoomMemberEvent(1, 3, Member(u"a", 1)).m_kind, 3u);
    CRZCRChatRoomMemberEvent pair(1, Member(u"a", 1), Member(u"b", 2));
    EXPECT_EQ(pair.m_kind, 5u);
    EXPECT_EQ(pair.m_second.m_memberWord5, 2u);
    CRZCRChatRoomMemberEvent list(1, std::vector { Member(u"a", 1), Member(u"b", 2) });
    EXPECT_EQ(list.m_kind, 1u);
    EXPECT_EQ(list.m_members.size(), 2u);
}

TEST(ChatRoom, MessageReceivedExtraValueIsTheSecondTrailingByte)
{
    CRZChatMessageRecord message = Message(u"hi");
    const std::string messageHex = RecordHex(message);
    CRZCRChatRoomMessageReceivedEvent event;
    Received body("01 01 6F 65 00 00 00 00 | 05 00 00 00" + messageHex + "07 09");
    std::vector<uint8_t> payload = zqtest::FromHex("01 01 6F 65 00 00 00 00 | 05 00 00 00" + messageHex + "07 09");
    RZStore32(payload.data() + 4, static_cast<uint32_t>(payload.size() - 8));
    Received patched(payload);
    EXPECT_EQ(event.Deserialize(patched.stream), 1);
    EXPECT_EQ(event.GetKey(), 5u);
    EXPECT_EQ(event.m_firstValue, 7u);
    EXPECT_EQ(event.GetExtraValue(), 9u);
    EXPECT_EQ(std::u16string(event.m_message.m_text), u"hi");

    event.SetExtraValue(0x1FF);
    event.m_firstValue = 0x102;
    const std::string body2 = EventBody(event);
    EXPECT_EQ(body2.substr(body2.size() - 5), "02 ff");
}

TEST(ChatRoom, EveryEventReportsItsRoomKey)
{
    for (RZEventCode code = 0x9001; code <= 0x9009; ++code) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        std::unique_ptr<CRZEvent> event = CreateEventByCode(code);
        ASSERT_NE(event, nullptr);
        Received body("01 01 6F 65  04 00 00 00 | 2A 00 00 00");
        EXPECT_EQ(event->Deserialize(body.stream), 1);
        EXPECT_EQ(event->GetKey(), 0x2Au);
        EXPECT_EQ(event->GetExtraValue(), 0u);
    }
}

TEST(ChatRoom, InfoEventTakesTheExtendedRoomInThePlainForm)
{
    CRZChatRoomInfoExRecord room = RoomEx();
    room.m_entries.push_back(CRZChatRoomEntryRecord(2, u"second"));
    CRZCRChatRoomInfoEvent event(3, room, Member(u"a", 1));
    EXPECT_EQ(event.m_room.m_roomWord1, 9u);
    EXPECT_EQ(std::u16string(event.m_room.m_roomTexts[1]), u"second");
    EXPECT_EQ(event.m_member.m_memberWord5, 1u);
}

TEST(ChatRoom, MemberListReplyReplacesTheListAndStopsAtWhatIsThere)
{
    CRZChatRoomMemberRecord a = Member(u"a", 1);
    std::vector<uint8_t> payload = zqtest::FromHex("01 01 6F 66 00 00 00 00 | 01 00 00 00 | 05 00 00 00");
    const std::vector<uint8_t> block = WrittenBytes(a);
    payload.insert(payload.end(), block.begin(), block.end());
    RZStore32(payload.data() + 4, static_cast<uint32_t>(payload.size() - 8));

    CRZCRGetMemberListFunc list(1);
    list.m_members.resize(3);
    Received reply(payload);
    list.SetReply();
    EXPECT_EQ(list.Deserialize(reply.stream), 1);
    ASSERT_EQ(list.m_members.size(), 1u);
    EXPECT_EQ(std::u16string(list.m_members[0].m_loginId), u"a");
}

} // namespace
