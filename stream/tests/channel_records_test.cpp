#include "stream/records/channel_records.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

// The thirteen fields of a default channel.
constexpr const char* kDefaultChannelFields = "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00" // words 1 to 4
                                              "00 00 00 00  00  00" // id high, text, short text 2
                                              "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00" // words 6 to 9
                                              "00 00 00 00  00"; // id low, short text 1

CRZChannelInfo2Record SampleChannel()
{
    CRZChannelInfo2Record channel;
    channel.m_channelWord1 = 1;
    channel.m_channelWord2 = 2;
    channel.m_channelWord3 = 3;
    channel.m_channelWord4 = 4;
    channel.m_channelIdHigh = 0x11223344;
    channel.m_channelText = u"T";
    channel.m_shortText2 = u"p";
    channel.m_channelWord6 = 6;
    channel.m_channelWord7 = 7;
    channel.m_channelWord8 = 8;
    channel.m_channelWord9 = 9;
    channel.m_channelIdLow = 0x80000001;
    channel.m_roomName = u"s";
    channel.m_extensionWord1 = 0xE1;
    channel.m_extensionWord2 = 0xE2;
    return channel;
}

TEST(ChannelRecords, DefaultsWriteTheirFieldsAsLaidOut)
{
    CRZChannelInfoRecord channel;
    EXPECT_EQ(WrittenHex(channel), Hex(std::string("01 01 69 68 2B 00 00 00") + kDefaultChannelFields));
    CRZChannelInfo2Record channel2;
    EXPECT_EQ(WrittenHex(channel2),
        Hex(std::string("01 02 69 68 33 00 00 00") + kDefaultChannelFields + "04 00 00 00 00 00 00 00"));
    channel2.SetFlag(2);
    EXPECT_EQ(WrittenHex(channel2),
        Hex(std::string("02 02 69 68 3B 00 00 00  02 02 69 68 2B 00 00 00") + kDefaultChannelFields
            + "04 00 00 00 00 00 00 00"));
    CRZChannelMemberRecord member;
    EXPECT_EQ(WrittenHex(member), Hex("01 01 6D 68 0E 00 00 00  00 00 00 00 00 00 00 00  00 00  00 00 00 00"));
    CRZChannelMessageRecord message;
    EXPECT_EQ(WrittenHex(message),
        Hex("01 01 73 68 1B 00 00 00"
            "00 00 00 00  00 00 00 00  00 00 00 00  00" // kind, words 2, 3, sender
            "00 00 00 00  00 00 00 00  00 00  00 00 00 00")); // words 4, 5, texts, word 6
    CRZChannelMemberListRecord list;
    EXPECT_EQ(WrittenHex(list), Hex("01 01 6C 68 04 00 00 00  00 00 00 00"));
}

TEST(ChannelRecords, IdHalvesTravelInFieldsFiveAndTwelve)
{
    CRZChannelInfo2Record channel = SampleChannel();
    const std::string fields = "01 00 00 00  02 00 00 00  03 00 00 00  04 00 00 00"
                               "44 33 22 11  04 54 00  04 70 00"
                               "06 00 00 00  07 00 00 00  08 00 00 00  09 00 00 00"
                               "01 00 00 80  04 73 00";
    EXPECT_EQ(WrittenHex(channel), Hex("01 02 69 68 39 00 00 00" + fields + "E1 00 00 00  E2 00 00 00"));
    EXPECT_EQ(channel.GetChannelId(), 0x1122334480000001ull);

    const CRZChannelInfo2Record copy = RoundTrip(channel);
    EXPECT_EQ(copy.GetChannelId(), channel.GetChannelId());
    EXPECT_EQ(std::u16string(copy.m_roomName.Get()), u"s");
    EXPECT_EQ(copy.m_extensionWord2, 0xE2u);

    // The enclosing descriptor's flag byte decides whether the channel part is a block.
    channel.SetFlag(2);
    const std::string nested = WrittenHex(channel);
    EXPECT_EQ(nested, Hex("02 02 69 68 41 00 00 00  02 02 69 68 31 00 00 00" + fields + "E1 00 00 00  E2 00 00 00"));
    CRZChannelInfo2Record read;
    ASSERT_EQ(ReadHex(read, nested), 1);
    EXPECT_EQ(read.GetChannelId(), channel.GetChannelId());
    EXPECT_EQ(read.m_extensionWord1, 0xE1u);
    EXPECT_EQ(read.GetFlag(), 1);

    // Version 1 reads the channel part of a version-2 block and skips the rest.
    CRZChannelInfoRecord plain;
    ASSERT_EQ(ReadHex(plain, Hex("01 02 69 68 39 00 00 00" + fields + "E1 00 00 00  E2 00 00 00")), 1);
    EXPECT_EQ(plain.GetChannelId(), channel.GetChannelId());
}

TEST(ChannelRecords, CopiesAndAssignmentsKeepTheirOwnHeader)
{
    // Never-filled texts copy to the same bytes.
    CRZChannelMessageRecord message;
    message.m_kind = RZChannelMessageSystem;
    const CRZChannelMessageRecord messageCopy(message);
    CRZChannelMessageRecord m2 = messageCopy;
    EXPECT_EQ(WrittenHex(m2), WrittenHex(message));

    // From version 1: the channel part, version 2 and the default extension words.
    CRZChannelInfo2Record sample = SampleChannel();
    const CRZChannelInfoRecord& base = sample;
    CRZChannelInfoRecord plain;
    plain = base;
    EXPECT_EQ(plain.GetVersion(), 1);
    CRZChannelInfo2Record fromPlain(plain);
    EXPECT_EQ(fromPlain.GetVersion(), 2);
    EXPECT_EQ(fromPlain.GetChannelId(), sample.GetChannelId());
    EXPECT_EQ(fromPlain.m_extensionWord1, 4u);
    EXPECT_EQ(fromPlain.m_extensionWord2, 0u);

    // Assigning a channel part leaves the extension words alone.
    CRZChannelInfo2Record target;
    target.m_extensionWord2 = 77;
    target = plain;
    EXPECT_EQ(target.GetVersion(), 2);
    EXPECT_EQ(std::u16string(target.m_channelText.Get()), u"T");
    EXPECT_EQ(target.m_extensionWord2, 77u);

    const CRZChannelInfo2Record copy(sample);
    EXPECT_EQ(WrittenHex(const_cast<CRZChannelInfo2Record&>(copy)), WrittenHex(sample));
}

TEST(ChannelRecords, MembersAndMessagesRoundTripWithTextsCut)
{
    const std::u16string longName(40, u'n');
    CRZChannelMemberRecord member;
    member.m_memberId = 0xFFFFFFFF;
    member.m_memberWord2 = 2;
    member.m_memberName = longName.c_str();
    member.m_memberText = u"소개";
    member.m_memberWord3 = 3;
    EXPECT_EQ(std::u16string(member.m_memberName.Get()), longName.substr(0, 31));

    CRZChannelMemberListRecord list({ member, CRZChannelMemberRecord() });
    const CRZChannelMemberListRecord listCopy = RoundTrip(list);
    ASSERT_EQ(listCopy.m_members.size(), 2u);
    EXPECT_EQ(listCopy.m_members[0].m_memberId, 0xFFFFFFFFu);
    EXPECT_EQ(std::u16string(listCopy.m_members[0].m_memberText.Get()), u"소개");
    EXPECT_TRUE(listCopy.m_members[1].m_memberName.IsEmpty());

    // A 40-unit sender in the stream keeps 31 units and the fields behind it stay in step.
    std::string senderUnits;
    for (int i = 0; i < 40; ++i)
        senderUnits += " 6E 00";
    CRZChannelMessageRecord message;
    ASSERT_EQ(ReadHex(message,
                  "01 01 73 68 6F 00 00 00  01 00 00 00  02 00 00 00  03 00 00 00  A0" + senderUnits
                      + "04 00 00 00  05 00 00 00  08 68 00 69 00  00  06 00 00 00"),
        1);
    EXPECT_EQ(message.m_kind, 1u);
    EXPECT_EQ(std::u16string(message.m_senderName.Get()), longName.substr(0, 31));
    EXPECT_EQ(message.m_messageWord5, 5u);
    EXPECT_EQ(std::u16string(message.m_text.Get()), u"hi");
    EXPECT_TRUE(message.m_text2.IsEmpty());
    EXPECT_EQ(message.m_messageWord6, 6u);
    RoundTrip(message);
}

TEST(ChannelRecords, ChannelAndExtendedRoomConvertBothWays)
{
    struct Halves {
        uint32_t high;
        uint32_t low;
    };
    const Halves cases[] = { { 7, 1 }, { 0, 0x80000000 }, { 0x80000000, 0xFFFFFFFF }, { 0xFFFFFFFF, 0x7FFFFFFF } };
    for (const Halves& c : cases) {
        SCOPED_TRACE(c.low);
        CRZChannelInfo2Record channel = SampleChannel();
        channel.m_channelIdHigh = c.high;
        channel.m_channelIdLow = c.low;
        const CRZChatRoomInfoExRecord room(channel);
        EXPECT_EQ(room.m_roomSerial.GetHigh(), c.high);
        EXPECT_EQ(room.m_roomSerial.GetLow(), c.low);
        EXPECT_EQ(room.m_roomSerial.GetValue(), RZMake64(c.high, c.low));
        const CRZChannelInfo2Record back(room);
        EXPECT_EQ(back.m_channelIdHigh, c.high);
        EXPECT_EQ(back.m_channelIdLow, c.low);
    }

    // Channel -> room: every mapped field; room word 4 and the entries stay as they were.
    CRZChatRoomInfoExRecord room;
    room.m_roomWord4 = 44;
    room.m_entries.emplace_back(1, u"keep");
    room.FillFrom(SampleChannel());
    EXPECT_EQ(room.m_roomWord1, 3u);
    EXPECT_EQ(room.m_roomWord3, 1u);
    EXPECT_EQ(room.m_gameCode, 4u);
    EXPECT_EQ(room.m_roomSerial.GetValue(), 0x1122334480000001ull);
    EXPECT_EQ(std::u16string(room.m_roomName), u"s");
    EXPECT_EQ(std::u16string(room.m_longText), u"T");
    EXPECT_EQ(std::u16string(room.m_password), u"p");
    EXPECT_EQ(room.m_roomWord4, 44u);
    EXPECT_EQ(room.m_roomWord5, 6u);
    EXPECT_EQ(room.m_roomWord6, 7u);
    EXPECT_EQ(room.m_roomValue, 0x0000000800010000ull);
    EXPECT_EQ(room.m_state, 0xE1u);
    EXPECT_EQ(room.m_roomWord8, 0xE2u);
    ASSERT_EQ(room.m_entries.size(), 1u);

    // Room -> channel: channel words 1, 2 and 9 stay as they were; word 8 is the value's
    // high half.
    room.m_roomValue = 0xABCD000012345678ull;
    CRZChannelInfo2Record channel;
    channel.m_channelWord1 = 91;
    channel.m_channelWord2 = 92;
    channel.m_channelWord9 = 99;
    channel.FillFrom(room);
    CRZChannelInfo2Record expected = SampleChannel();
    expected.m_channelWord1 = 91;
    expected.m_channelWord2 = 92;
    expected.m_channelWord9 = 99;
    expected.m_channelWord8 = 0xABCD0000;
    EXPECT_EQ(WrittenHex(channel), WrittenHex(expected));

    // A channel with no texts gives a room with empty texts.
    const CRZChatRoomInfoExRecord bare { CRZChannelInfo2Record() };
    EXPECT_EQ(bare.m_longText[0], 0);
    EXPECT_EQ(bare.m_state, 4u);
}

TEST(ChannelRecords, MessageKindsFromSenderNames)
{
    struct Case {
        const char16_t* sender;
        RZChannelMessageKind kind;
    };
    const Case cases[] = {
        { u"_SYSTEM_", RZChannelMessageSystem },
        { u"_NOTICE_", RZChannelMessageNotice },
        { u"_OPEN_", RZChannelMessageNotice },
        { u"_system_", RZChannelMessageOrdinary },
        { u"_Notice_", RZChannelMessageOrdinary },
        { u"_open_", RZChannelMessageOrdinary },
        { u"_OPEN_ ", RZChannelMessageOrdinary },
        { u"_SYSTEM", RZChannelMessageOrdinary },
        { u"", RZChannelMessageOrdinary },
        { nullptr, RZChannelMessageOrdinary },
        { u"친구", RZChannelMessageOrdinary },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender ? std::string(c.sender, c.sender + std::char_traits<char16_t>::length(c.sender))
                              : std::string("null"));
        EXPECT_EQ(RZChannelMessageKindOf(c.sender), c.kind);
    }
    EXPECT_EQ(std::u16string(RZChannelMessageSender(RZChannelMessageSystem)), u"_SYSTEM_");
    EXPECT_EQ(std::u16string(RZChannelMessageSender(RZChannelMessageNotice)), u"_NOTICE_");
    EXPECT_EQ(RZChannelMessageSender(RZChannelMessageOrdinary), nullptr);
    EXPECT_EQ(RZChannelMessageSender(3), nullptr);
}

TEST(ChannelRecords, ChannelMembersAndChatRoomMembersConvertBothWays)
{
    CRZChannelMemberRecord channelMember;
    channelMember.m_memberId = 7;
    channelMember.m_memberWord2 = 3;
    channelMember.m_memberName = u"nick";
    channelMember.m_memberText = u"not carried";
    channelMember.m_memberWord3 = 9;
    const CRZChatRoomMemberRecord member = channelMember.ToChatRoomMember(5);
    EXPECT_EQ(member.m_serial, CRZSerial64(7, 0x10000));
    EXPECT_EQ(std::u16string(member.m_name), u"nick");
    EXPECT_EQ(member.m_memberWord1, 5u);
    EXPECT_EQ(member.m_memberWord2, 3u);
    EXPECT_EQ(member.m_memberWord3, 0u);
    EXPECT_EQ(member.m_memberWord4, 9u);
    EXPECT_EQ(member.m_memberWord5, 0u);
    EXPECT_EQ(member.m_memberText1[0], 0);
    EXPECT_EQ(member.m_memberText2[0], 0);
    EXPECT_EQ(member.GetVersion(), 3);

    const CRZChannelMemberRecord back(member);
    EXPECT_EQ(back.m_memberId, 7u);
    EXPECT_EQ(back.m_memberWord2, 3u);
    EXPECT_EQ(back.m_memberWord3, 9u);
    EXPECT_EQ(std::u16string(back.m_memberName.Get()), u"nick");
    EXPECT_TRUE(back.m_memberText.IsEmpty());

    // The id is the serial's high half, top bit and all; the fill keeps the member text.
    CRZChatRoomMemberRecord wide;
    wide.m_serial = CRZSerial64(0x80000007, 0xFFFFFFFF);
    CRZChannelMemberRecord filled;
    filled.m_memberText = u"kept";
    filled.FillFrom(wide);
    EXPECT_EQ(filled.m_memberId, 0x80000007u);
    EXPECT_EQ(std::u16string(filled.m_memberText.Get()), u"kept");
    EXPECT_EQ(CRZChannelMemberRecord().ToChatRoomMember(0).m_name[0], 0); // unfilled name
}

TEST(ChannelRecords, ChannelMessagesAndChatMessagesConvertBothWays)
{
    struct Case {
        const char16_t* chatSender;
        uint32_t kind;
        const char16_t* shownSender; // after the way back
    };
    const Case cases[] = {
        { u"_SYSTEM_", RZChannelMessageSystem, u"_SYSTEM_" },
        { u"_NOTICE_", RZChannelMessageNotice, u"_NOTICE_" },
        { u"_OPEN_", RZChannelMessageNotice, u"_NOTICE_" },
        { u"_system_", RZChannelMessageOrdinary, u"_system_" },
        { u"friend", RZChannelMessageOrdinary, u"friend" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chatSender, c.chatSender + std::char_traits<char16_t>::length(c.chatSender)));
        CRZChatMessageRecord chat;
        chat.m_messageWord1 = 1;
        chat.m_messageWord2 = 2;
        chat.m_messageWord3 = 3;
        RZCopyWide(chat.m_senderName, c.chatSender);
        RZCopyWide(chat.m_chatHeader, u"header");
        RZCopyWide(chat.m_fontTag, u"font");
        RZCopyWide(chat.m_text, u"안녕");
        const CRZChannelMessageRecord message(chat, 0x77);
        EXPECT_EQ(message.m_kind, c.kind);
        EXPECT_EQ(message.m_messageWord2, 0x77u);
        EXPECT_EQ(message.m_messageWord3, 2u);
        EXPECT_EQ(message.m_messageWord4, 0u);
        EXPECT_EQ(message.m_messageWord5, 0u);
        EXPECT_EQ(message.m_messageWord6, 3u);
        EXPECT_EQ(std::u16string(message.m_senderName.Get()), c.chatSender);
        EXPECT_EQ(std::u16string(message.m_text.Get()), u"안녕");
        EXPECT_TRUE(message.m_text2.IsEmpty());

        const CRZChatMessageRecord back = message.ToChatMessage(0x55);
        EXPECT_EQ(back.m_messageWord1, 0x55u);
        EXPECT_EQ(back.m_messageWord2, 2u);
        EXPECT_EQ(back.m_messageWord3, 3u);
        EXPECT_EQ(std::u16string(back.m_senderName), c.shownSender);
        EXPECT_EQ(back.m_chatHeader[0], 0);
        EXPECT_EQ(back.m_fontTag[0], 0);
        EXPECT_EQ(std::u16string(back.m_text), u"안녕");
    }

    // A system message shows the system sender whatever its own sender name; a long text
    // is cut to what a chat message holds.
    CRZChannelMessageRecord system;
    system.m_kind = RZChannelMessageSystem;
    system.m_senderName = u"someone";
    system.m_text = std::u16string(2000, u'x').c_str();
    const CRZChatMessageRecord shown = system.ToChatMessage(0);
    EXPECT_EQ(std::u16string(shown.m_senderName), u"_SYSTEM_");
    EXPECT_EQ(std::u16string(shown.m_text).size(), 1023u);
    CRZChannelMessageRecord other;
    other.m_kind = 7;
    other.m_senderName = u"someone";
    EXPECT_EQ(std::u16string(other.ToChatMessage(0).m_senderName), u"someone");
}

} // namespace
