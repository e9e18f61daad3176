#include "protocol/messenger_events.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace prototest;

namespace {

template <class Event> Event ReadBack(CRZEvent& written)
{
    CRZStreamBuffer stream;
    written.Serialize(stream);
    stream.Rewind();
    Event read;
    EXPECT_EQ(read.Deserialize(stream), 1);
    return read;
}

TEST(MessengerEvents, RefreshEventFramesItsKindAndRoundTrips)
{
    CRZRefreshEvent refresh(1);
    CRZStreamBuffer stream;
    refresh.Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(zqtest::ToHex(frame, stream.GetTotalSize()),
        Hex("34 CA 1F 00  0C 00 00 00 | 01 01 6F 65  04 00 00 00  01 00 00 00 | 9E 11 8A 00"));

    CRZRefreshEvent three(3);
    const CRZRefreshEvent read = ReadBack<CRZRefreshEvent>(three);
    EXPECT_EQ(read.m_refreshKind, 3u);
    EXPECT_EQ(read.GetKey(), 0u);
    EXPECT_EQ(read.GetCode(), 0x1003u);
}

TEST(MessengerEvents, MessengerReplyCodeIsSignedAndIsTheKey)
{
    Received body("01 01 6F 65  04 00 00 00  F4 FF FF FF");
    CRZMessengerReplyEvent reply;
    EXPECT_EQ(reply.Deserialize(body.stream), 1);
    EXPECT_EQ(reply.m_replyCode, -12);
    EXPECT_EQ(reply.GetKey(), 0xFFFFFFF4u);
}

TEST(MessengerEvents, SpecialEventKeepsTwoHundredFiftyFiveCharacters)
{
    const std::u16string text(300, u'x');
    CRZSpecialEvent special(2, text.c_str());
    EXPECT_EQ(std::u16string(special.m_text), text.substr(0, 255));
    const CRZSpecialEvent read = ReadBack<CRZSpecialEvent>(special);
    EXPECT_EQ(read.m_specialKind, 2u);
    EXPECT_EQ(std::u16string(read.m_text), text.substr(0, 255));

    CRZSpecialEvent none(1, nullptr);
    EXPECT_EQ(Written(none), Hex("01 01 6F 65  05 00 00 00 | 01 00 00 00 | 00"));
}

TEST(MessengerEvents, InviteVirtualUserBodyAndItsMemoryOnlyExtraValue)
{
    CRZInviteVirtualUserEvent invite(0x0000000200000001ull, 1, 2, 3, 4, 5, 6, u"a", u"b");
    const std::string golden = Hex("01 01 6F 65  27 00 00 00"
                                   " | 01 00 00 00 02 00 00 00" // serial, low half first
                                   " | 01 00 00 00 | 02 00 00 00 | 03 00 00 00 | 04 00 00 00 | 05 00 00 00"
                                   " | 06 00 00 00"
                                   " | 04 61 00 | 04 62 00 | 00");
    EXPECT_EQ(Written(invite), golden);
    invite.SetExtraValue(7);
    EXPECT_EQ(invite.GetExtraValue(), 7u);
    EXPECT_EQ(Written(invite), golden);

    CRZInviteVirtualUserEvent copy;
    copy.CopyFrom(invite);
    EXPECT_EQ(copy.m_words[5], 6u);
    EXPECT_EQ(copy.GetExtraValue(), 0u);

    // Short bodies: what they do not reach reads as 0 or empty, the default 2 included.
    CRZInviteVirtualUserEvent afterWords;
    RZCopyWide(afterWords.m_name1, u"old");
    Received words("01 01 6F 65  20 00 00 00 | 01 00 00 00 00 00 00 00"
                   " | 01 00 00 00 | 02 00 00 00 | 03 00 00 00 | 04 00 00 00 | 05 00 00 00 | 06 00 00 00");
    EXPECT_EQ(afterWords.Deserialize(words.stream), 1);
    EXPECT_EQ(afterWords.m_words[5], 6u);
    EXPECT_EQ(afterWords.m_name1[0], 0);
    EXPECT_EQ(afterWords.m_text[0], 0);

    CRZInviteVirtualUserEvent afterSerial;
    Received serial("01 01 6F 65  08 00 00 00 | 09 00 00 00 00 00 00 00");
    EXPECT_EQ(afterSerial.Deserialize(serial.stream), 1);
    EXPECT_EQ(afterSerial.m_serial, 9u);
    for (uint32_t word : afterSerial.m_words)
        EXPECT_EQ(word, 0u);

    CRZRefreshEvent refresh;
    refresh.SetExtraValue(7);
    EXPECT_EQ(refresh.GetExtraValue(), 0u);
}

TEST(MessengerEvents, BodiesOfTheWordAndTextEvents)
{
    CRZNotifyEvent notify;
    notify.m_notifyKind = 2;
    notify.m_notifyCode = 0x10001;
    notify.m_word = 3;
    notify.m_value1 = 0x0000000500000004ull;
    notify.m_value2 = 6;
    RZCopyWide(notify.m_text1, u"t");
    EXPECT_EQ(Written(notify),
        Hex("01 01 6F 65  20 00 00 00 | 02 00 00 00 | 01 00 01 00 | 03 00 00 00"
            " | 04 00 00 00 05 00 00 00 | 06 00 00 00 00 00 00 00 | 04 74 00 | 00"));
    EXPECT_EQ(ReadBack<CRZNotifyEvent>(notify).m_value1, 0x0000000500000004ull);

    CRZRejectedUserListChangedEvent rejected;
    EXPECT_EQ(Written(rejected), Hex("01 01 6F 65  00 00 00 00"));
    EXPECT_EQ(ReadBack<CRZRejectedUserListChangedEvent>(rejected).GetCode(), 0x1015u);

    // Defaults that are not 0.
    EXPECT_EQ(CRZRefreshMessageEvent().m_word, 1u);
    EXPECT_EQ(CRZAuthConnectionClosedEvent().m_reasonCode, 1u);
    EXPECT_EQ(CRZAuthSecondaryConnectionClosedEvent().m_reasonCode, 1u);
    CRZAuthConnectionClosedEvent closed(20014);
    EXPECT_EQ(Written(closed), Hex("01 01 6F 65  04 00 00 00 | 2E 4E 00 00"));
}

} // namespace

namespace {

std::string BlockOf(CRZSerializable& record)
{
    return Written(record);
}

TEST(MessengerEvents, FriendChangeCarriesTheExtensionOnlyWhenFlagged)
{
    CRZFriendInfoRecord friendInfo;
    RZCopyWide(friendInfo.m_nickname, u"nick");
    const std::string friendBlock = BlockOf(friendInfo);

    CRZFriendInfoChangedEvent plain(friendInfo, 0, nullptr);
    const std::string plainBody = friendBlock + " 00";
    EXPECT_EQ(Written(plain).substr(24), plainBody);

    CRZExtraInfo2Record extension;
    CRZFriendInfoChangedEvent flagged(friendInfo, 1, &extension);
    const std::string extensionBlock = BlockOf(extension);
    EXPECT_EQ(extensionBlock.substr(0, 11), Hex("01 02 69 61")); // 'ai', version 2
    const std::string flaggedWritten = Written(flagged);
    EXPECT_EQ(flaggedWritten.substr(24), friendBlock + " 01 " + extensionBlock);

    // Read back, the flag and the record that follows it survive.
    Received received(flaggedWritten);
    CRZFriendInfoChangedEvent read;
    EXPECT_EQ(read.Deserialize(received.stream), 1);
    EXPECT_EQ(read.m_extra.m_hasExtra, 1u);
    EXPECT_EQ(std::u16string(read.m_friend.m_nickname), u"nick");
    EXPECT_EQ(Written(read), flaggedWritten);
    EXPECT_EQ(received.stream.GetCursor(), received.stream.GetPayloadEnd());

    // A body that stops after the friend record: no flag, nothing more read, still accepted.
    Received cut(Written(plain).substr(0, Written(plain).size() - 3));
    CRZFriendInfoChangedEvent shortRead;
    shortRead.m_extra.m_hasExtra = 1;
    EXPECT_EQ(shortRead.Deserialize(cut.stream), 1);
    EXPECT_EQ(shortRead.m_extra.m_hasExtra, 0u);

    CRZRealFriendInfoChangedEvent real(5, CRZRealFriendInfoRecord());
    EXPECT_EQ(Written(real).substr(24, 11), Hex("05 00 00 00"));
    EXPECT_EQ(Written(real).substr(Written(real).size() - 2), "00");
}

TEST(MessengerEvents, GuildChatMessageCarriesTwoSerialsAFlagAndTheMessage)
{
    CRZChatMessageRecord message;
    RZCopyWide(message.m_text, u"hi");
    CRZGuildChatMessageEvent chat(0x0000000200000001ull, 3, 0x104, message);
    EXPECT_EQ(Written(chat).substr(24),
        Hex("01 00 00 00 02 00 00 00 | 03 00 00 00 00 00 00 00 | 04") + " " + BlockOf(message));

    CRZGuildChatMessageEvent read;
    Received received(Written(chat));
    EXPECT_EQ(read.Deserialize(received.stream), 1);
    EXPECT_EQ(read.m_guildSerial, 0x0000000200000001ull);
    EXPECT_EQ(read.m_flag, 4u);
    EXPECT_EQ(std::u16string(read.m_message.m_text), u"hi");
}

TEST(MessengerEvents, NoteInstantMessageFromEitherNoteFormAndAssignedByItsBody)
{
    CRZNoteInfoRecord flat;
    flat.m_noteSerial = 9;
    RZCopyWide(flat.m_noteText, u"memo");
    CRZNoteInstantMsgEvent fromFlat(flat);
    EXPECT_EQ(Written(fromFlat).substr(24), BlockOf(flat));

    CRZNoteInfo2Record list(flat);
    CRZNoteInstantMsgEvent fromList(list);
    EXPECT_EQ(std::u16string(fromList.m_record.m_noteText), u"memo");

    CRZNoteInstantMsgEvent assigned;
    assigned.SetHandled();
    assigned = fromFlat;
    EXPECT_EQ(assigned.m_record.m_noteSerial, 9u);
    EXPECT_EQ(assigned.IsHandled(), 1u);
}

} // namespace

namespace {

TEST(MessengerEvents, GuildOnlineInfoInBothFormsAndConvertedFromTheExtendedOne)
{
    CRZGuildOnlineInfoExRecord extended;
    extended.m_guildSerial = CRZSerial64(2, 0x11);
    extended.m_guildWordB = 3;
    RZCopyWide(extended.m_guildName, u"guild");

    CRZGuildOnlineInfoExEvent exEvent(extended);
    EXPECT_EQ(Written(exEvent).substr(24), Written(extended));

    // The older form keeps the serial's low half as its word A.
    CRZGuildOnlineInfoEvent older(extended);
    EXPECT_EQ(older.m_record.m_guildWordA, 0x11u);
    EXPECT_EQ(older.m_record.m_guildWordB, 3u);
    EXPECT_EQ(std::u16string(older.m_record.m_guildName), u"guild");
    EXPECT_EQ(Written(older).substr(24, 11), Hex("01 01 6F 67")); // a 'go' block
}

} // namespace
