#include "protocol/channel.h"
#include "protocol/tests/protocol_helpers.h"
#include "protocol/tests/round_trip.h"

#include <gtest/gtest.h>

#include <string>

using namespace prototest;

namespace {

CRZChannelInfo2Record SampleChannel()
{
    CRZChannelInfo2Record channel;
    channel.m_channelWord1 = 1;
    channel.m_channelWord4 = 4;
    channel.m_channelIdHigh = 0x11;
    channel.m_channelText = u"채널 소개";
    channel.m_shortText2 = u"s2";
    channel.m_channelWord9 = 9;
    channel.m_channelIdLow = 0x22;
    channel.m_roomName = u"s1";
    channel.m_extensionWord1 = 7;
    channel.m_extensionWord2 = 8;
    return channel;
}

CRZChannelMemberRecord SampleMember(uint32_t id)
{
    CRZChannelMemberRecord member;
    member.m_memberId = id;
    member.m_memberWord2 = 2;
    member.m_memberName = u"member";
    member.m_memberText = u"text";
    member.m_memberWord3 = 3;
    return member;
}

CRZChannelMessageRecord SampleMessage()
{
    CRZChannelMessageRecord message;
    message.m_kind = RZChannelMessageNotice;
    message.m_messageWord2 = 2;
    message.m_senderName = kRZNoticeSender;
    message.m_text = u"안녕";
    message.m_text2 = u"t2";
    message.m_messageWord6 = 6;
    return message;
}

TEST(ChannelRequests, RequestValueIsTheChannelKeyAndEachDirectionCarriesItsOwnFields)
{
    CRZCHGetChannelInfoFunc get(0x1234);
    get.SetRequest();
    EXPECT_EQ(Written(get), Hex("01 01 6F 66  04 00 00 00 | 34 12 00 00"));

    // The reply: result, then the channel information as a version-2 'hi' block.
    get.m_result = 1;
    get.m_channelInfo = CRZChannelInfo2Record();
    get.SetReply();
    EXPECT_EQ(Written(get),
        Hex("01 01 6F 66  3F 00 00 00 | 01 00 00 00"
            " | 01 02 69 68  33 00 00 00" // flag 1, version 2, 'hi', 51 bytes
            " | 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00" // words 1-4, id high
            " | 00 | 00" // channel text, short text 2
            " | 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00" // words 6-9, id low
            " | 00" // short text 1
            " | 04 00 00 00  00 00 00 00")); // extension words

    CRZCHBanUserFunc ban;
    ban.SetRequest();
    EXPECT_EQ(Written(ban), Hex("01 01 6F 66  08 00 00 00 | 00 00 00 00 | 00 00 00 00"));
    CRZCHBanUserFunc banWord(5, 0x77);
    banWord.SetRequest();
    EXPECT_EQ(Written(banWord), Hex("01 01 6F 66  08 00 00 00 | 05 00 00 00 | 77 00 00 00"));
    banWord.SetReply();
    EXPECT_EQ(Written(banWord), Hex("01 01 6F 66  04 00 00 00 | 00 00 00 00"));

    CRZCHChangeMyInfoFunc mine(9, SampleMember(1));
    mine.SetReply();
    EXPECT_EQ(Written(mine), Hex("01 01 6F 66  04 00 00 00 | 00 00 00 00"));
}

TEST(ChannelRequests, InviteTextsAreCutToTheirCapacityAndANullOneIsEmpty)
{
    CRZCHInviteUserFunc invite(3, u"hi", nullptr);
    invite.SetRequest();
    EXPECT_EQ(Written(invite), Hex("01 01 6F 66  0A 00 00 00 | 03 00 00 00 | 08 68 00 69 00 | 00"));

    const std::u16string longText(3000, u'x');
    CRZCHInviteUserFunc cut(3, longText.c_str(), longText.c_str());
    EXPECT_EQ(std::u16string(cut.m_inviteText1.Get()), longText.substr(0, 1023));
    EXPECT_EQ(std::u16string(cut.m_inviteText2.Get()), longText.substr(0, 2047));
}

TEST(ChannelRequests, MemberListReplyReplacesTheHeldMembers)
{
    CRZCHGetMemberInfoListFunc list(4);
    list.m_members = { SampleMember(1), SampleMember(2) };
    list.SetReply();
    EXPECT_EQ(ReadReply(list, "01 01 6F 66  08 00 00 00 | 01 00 00 00 | 00 00 00 00"), 1);
    EXPECT_TRUE(list.m_members.empty());
    EXPECT_EQ(list.GetResult(), 1u);

    // A count larger than the members present keeps those present.
    CRZCHGetMemberInfoListFunc two(4);
    two.m_members = { SampleMember(5), SampleMember(6) };
    two.SetReply();
    std::string bytes = Written(two);
    // Raise the count from 2 to 200; the body length stays.
    const size_t countAt = 3 * 12;
    bytes.replace(countAt, 2, "c8");
    CRZCHGetMemberInfoListFunc read;
    EXPECT_EQ(ReadReply(read, bytes), 1);
    ASSERT_EQ(read.m_members.size(), 2u);
    EXPECT_EQ(read.m_members[1].m_memberId, 6u);
}

TEST(ChannelEvents, KeyIsTheFirstBodyWord)
{
    Received error("01 01 6F 65  08 00 00 00 | 21 00 00 00 | 05 00 00 00");
    CRZChannelErrorEvent event;
    ASSERT_EQ(event.Deserialize(error.stream), 1);
    EXPECT_EQ(event.GetKey(), 0x21u);
    EXPECT_EQ(event.m_errorWord, 5u);

    const CRZChannelMessageEvent message(0x44, SampleMessage());
    const CRZChannelMemberInfoListEvent list(0x45, { SampleMember(1) });
    const CRZChannelCreatedEvent created(0x46, SampleChannel(), SampleMember(1));
    EXPECT_EQ(message.GetKey(), 0x44u);
    EXPECT_EQ(list.GetKey(), 0x45u);
    EXPECT_EQ(created.GetKey(), 0x46u);
    // The copied channel information stays a version-2 record.
    EXPECT_EQ(created.m_channelInfo.GetVersion(), 2);
}

TEST(ChannelFamily, EveryClassRoundTripsPopulated)
{
    CRZCHCloseFunc close(1);
    CRZCHGetChannelInfoFunc get(2);
    get.m_result = 1;
    get.m_channelInfo = SampleChannel();
    CRZCHChangeChannelInfoFunc change(3, SampleChannel());
    change.m_result = 1;
    CRZCHGetMemberInfoListFunc members(4);
    members.m_result = 1;
    members.m_members = { SampleMember(1), SampleMember(2) };
    CRZCHChangeMyInfoFunc mine(5, SampleMember(3));
    CRZCHInviteUserFunc invite(6, u"a", u"b");
    CRZCHBanUserFunc ban(7, 8);
    CRZCHSendChannelMessageFunc send(8, SampleMessage());
    ExpectRoundTrip(close);
    ExpectRoundTrip(get);
    ExpectRoundTrip(change);
    ExpectRoundTrip(members);
    ExpectRoundTrip(mine);
    ExpectRoundTrip(invite);
    ExpectRoundTrip(ban);
    ExpectRoundTrip(send);

    CRZChannelErrorEvent error(1, 2);
    CRZChannelCreatedEvent created(2, SampleChannel(), SampleMember(1));
    CRZChannelEstablishedEvent established(3, SampleChannel(), SampleMember(2));
    CRZChannelInfoEvent info(4, SampleChannel(), SampleMember(3));
    CRZChannelMemberInfoEvent member(5, 6, SampleMember(4));
    CRZChannelMemberInfoListEvent list(6, { SampleMember(5), SampleMember(6) });
    CRZChannelMessageEvent message(7, SampleMessage());
    ExpectRoundTrip(error);
    ExpectRoundTrip(created);
    ExpectRoundTrip(established);
    ExpectRoundTrip(info);
    ExpectRoundTrip(member);
    ExpectRoundTrip(list);
    ExpectRoundTrip(message);
}

} // namespace
