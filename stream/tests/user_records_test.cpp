#include "stream/records/user_records.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

void FillUser(CRZUserInfoRecord& r, Filler& f)
{
    f.All(
        r.m_loginId, r.m_serial, r.m_stateFlags, r.m_userText, r.m_status, r.m_userWord2, r.m_userWord3, r.m_userShort);
}

void FillDetail(CRZUserDetailRecord& r, Filler& f)
{
    FillUser(r, f);
    f.All(r.m_detailText1, r.m_name, r.m_disclosureFlags, r.m_gender, r.m_age, r.m_detailWord2, r.m_detailText2,
        r.m_detailWord3, r.m_detailText3, r.m_detailDate, r.m_detailByte1, r.m_detailByte2, r.m_detailByte3,
        r.m_detailByte4, r.m_detailByte5, r.m_detailText4);
}

TEST(UserRecords, DefaultFormsAndFullRoundTrips)
{
    // Login id, serial, user word 1, user text, status, user words 2 and 3, user short.
    const std::string user = "00  " + Z(8) + Z(4) + "00  " + Z(12) + Z(2);
    CheckDefault<CRZExtraInfoRecord>("01 01 69 61 05 00 00 00  00  00 00 00 00");
    CheckDefault<CRZExtraInfo2Record>(Extra2());
    CheckRecord<CRZUserInfoRecord>("01 01 69 75 1C 00 00 00 " + user, FillUser);
    // + spare text, extension, then the level-2 date (u32, byte, byte) and byte.
    CheckRecord<CRZRealFriendInfoRecord>("01 02 69 75 31 00 00 00 " + user + "00 " + Extra1() + Z(4) + "00 00 00",
        [](CRZRealFriendInfoRecord& r, Filler& f) {
            FillUser(r, f);
            f.All(r.m_friendDate, r.m_friendByte);
        });
    // + key (u64, 4 x u32), nickname, text 1, byte 2, word, date, byte, texts 2 and 3.
    CheckRecord<CRZFriendInfoRecord>(
        "01 03 69 75 52 00 00 00 " + user + "00 " + Extra1() + Z(24) + "00 00 00 " + Z(4) + Z(6) + "00 00 00",
        [](CRZFriendInfoRecord& r, Filler& f) {
            FillUser(r, f);
            f.All(r.m_friendDate, r.m_friendByte, r.m_key, r.m_nickname, r.m_gameText, r.m_inGame, r.m_classLevel,
                r.m_friendText2, r.m_friendText3);
        });
    // + texts 1 and 2, disclosure, gender, age, word 2, text 2, word 3, text 3, date, the
    // version-2 extension, four bytes, then the level-2 tail: byte 5 and text 4.
    const std::string detail = user + "00 00 " + Z(4) + "00 " + Z(8) + "00 " + Z(4) + "00 " + Z(6) + Extra2() + Z(4);
    CheckRecord<CRZUserDetailRecord>("01 02 69 75 7F 01 00 00 " + detail + "00 00", FillDetail);
    CheckRecord<CRZUserDetailRecord2>("01 02 69 75 7F 01 00 00 " + detail + "00 00", FillDetail);
    // No tail at level 3: member text 1, words 1-3, member text 2, words 4 and 5.
    CheckRecord<CRZChatRoomMemberRecord>(
        "01 03 69 75 93 01 00 00 " + detail + "00 " + Z(12) + "00 " + Z(8), [](CRZChatRoomMemberRecord& r, Filler& f) {
            FillDetail(r, f);
            f.All(r.m_memberText1, r.m_memberWord1, r.m_memberWord2, r.m_memberWord3, r.m_memberText2, r.m_memberWord4,
                r.m_memberWord5);
        });
    CheckRecord<CRZVirtualFriendInfoRecord>(
        "01 01 76 66 28 00 00 00 " + Z(24) + "00 00 " + Z(12) + "00 00", [](CRZVirtualFriendInfoRecord& r, Filler& f) {
            f.All(r.m_key, r.m_characterName, r.m_characterText1, r.m_characterWord1, r.m_characterWord2,
                r.m_characterWord3, r.m_characterText2, r.m_characterText3);
        });
    CheckRecord<CRZVirtualUserRecord>(
        "01 01 76 75 12 00 00 00 " + Z(8) + "00 00 " + Z(3) + Z(4) + "00", [](CRZVirtualUserRecord& r, Filler& f) {
            f.All(r.m_gameCode, r.m_characterKey, r.m_characterName, r.m_characterText1, r.m_characterByte1,
                r.m_characterByte2, r.m_characterByte3, r.m_serverCode, r.m_characterText2);
        });
    CheckRecord<CRZUserRefRecord>("01 01 72 63 0A 00 00 00  00 " + Z(8) + "00",
        [](CRZUserRefRecord& r, Filler& f) { f.All(r.m_loginId, r.m_serial, r.m_nickname); });
    CheckRecord<CRZRejectedUserRecord>("01 01 75 72 13 00 00 00  01 01 72 63 0A 00 00 00 " + Z(10) + "00",
        [](CRZRejectedUserRecord& r, Filler& f) { f.All(r.m_user.m_loginId, r.m_user.m_serial, r.m_memo); });
}

TEST(UserRecords, VersionGuardedFieldsTravelOnlyAtTheirOwnLevel)
{
    const RZSystemTime date { 2024, 5, 0, 6 };
    // The level-2 friend writes its date and byte after the extension block ...
    CRZRealFriendInfoRecord real;
    real.m_friendDate = date;
    real.m_friendByte = 9;
    EXPECT_EQ(WrittenHex(real), Hex("01 02 69 75 31 00 00 00 " + Z(28) + "00 " + Extra1() + "E8 07 00 00 05 06 09"));
    // ... the level-3 friend after its friend word instead.
    CRZFriendInfoRecord friendRecord;
    friendRecord.m_friendDate = date;
    friendRecord.m_friendByte = 9;
    friendRecord.m_classLevel = 0x44;
    EXPECT_EQ(WrittenHex(friendRecord),
        Hex("01 03 69 75 52 00 00 00 " + Z(28) + "00 " + Extra1() + Z(24) + "00 00 00"
            + "44 00 00 00  E8 07 00 00 05 06 09  00 00"));

    // A chat-room member neither writes nor reads detail byte 5 and detail text 4.
    CRZChatRoomMemberRecord member;
    member.m_detailByte5 = 5;
    RZCopyWide(member.m_detailText4, u"four");
    CRZStreamBuffer stream;
    member.Serialize(stream);
    EXPECT_EQ(Payload(stream).size(), 8u + 0x193);
    stream.Rewind();
    CRZChatRoomMemberRecord read;
    read.m_detailByte5 = 7;
    RZCopyWide(read.m_detailText4, u"kept");
    EXPECT_EQ(read.Deserialize(stream), 1);
    EXPECT_EQ(read.m_detailByte5, 7);
    EXPECT_EQ(std::u16string(read.m_detailText4), u"kept");

    // The spare text of a friend is always written empty, and what arrives there is dropped.
    Attached spare(Frame("01 02 69 75 1F 00 00 00 " + Z(28) + "04 78 00"));
    CRZRealFriendInfoRecord spareRead, untouched;
    EXPECT_EQ(spareRead.Deserialize(spare.stream), 1);
    EXPECT_EQ(WrittenHex(spareRead), WrittenHex(untouched));
}

TEST(UserRecords, LevelsOfOneTagCopyWhatTheyShare)
{
    CRZFriendInfoRecord source;
    Filler filler;
    FillUser(source, filler);
    filler.All(source.m_nickname, source.m_classLevel);
    CRZUserInfoRecord user;
    user.CopyFrom(source);
    EXPECT_EQ(std::u16string(user.m_loginId), std::u16string(source.m_loginId));
    EXPECT_EQ(user.m_userShort, source.m_userShort);
    EXPECT_EQ(user.GetVersion(), 1);

    CRZFriendInfoRecord target = source;
    target.CopyFrom(user);
    EXPECT_EQ(target.m_classLevel, 0u) << "friend fields missing from a user block read as 0";
    EXPECT_EQ(std::u16string(target.m_nickname), u"");
    EXPECT_EQ(target.m_status, source.m_status);

    CRZFriendInfoRecord assigned;
    assigned.SetFlag(2);
    assigned = source;
    EXPECT_EQ(assigned.GetFlag(), 2);
    EXPECT_EQ(assigned.m_classLevel, source.m_classLevel);
    EXPECT_EQ(assigned.GetKey16(), source.GetKey16());
}

TEST(UserRecords, FriendTextsAreCutAsFixedBuffersAndCopiedApart)
{
    // A login id of 40 units on the wire keeps its first 31, as a 32-unit buffer would.
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "6E 00 ";
    Attached in(Frame("01 01 69 75 6D 00 00 00  A1 00 " + forty + Z(8) + Z(4) + "00 " + Z(12) + Z(2)));
    CRZUserInfoRecord user;
    RZCopyWide(user.m_userText, u"before");
    EXPECT_EQ(user.Deserialize(in.stream), 1);
    EXPECT_EQ(std::u16string(user.m_loginId), std::u16string(31, u'n'));
    EXPECT_EQ(std::u16string(user.m_userText), u"") << "an empty text on the wire empties the field";

    // Set by hand: cut the same way, up to the first terminator; a copy owns its texts.
    CRZFriendInfoRecord a;
    a.m_nickname = std::u16string(40, u'가').c_str();
    a.m_friendText3.Assign(std::u16string_view(u"ab\0cd", 5));
    CRZFriendInfoRecord b = a;
    a.m_nickname = u"changed";
    a.m_friendText3 = nullptr;
    EXPECT_EQ(b.m_nickname.View(), std::u16string(31, u'가'));
    EXPECT_EQ(b.m_friendText3.View(), u"ab");
    EXPECT_EQ(std::u16string(a.m_friendText3), u"");
    CRZFriendInfoRecord c = b;
    EXPECT_EQ(WrittenHex(c), WrittenHex(b)) << "a copy writes the same bytes";
}

TEST(UserRecords, ReferencesCutTheirTexts)
{
    const std::u16string forty(40, u'm');
    CRZUserRefRecord ref(0x100000002ull, forty.c_str(), nullptr);
    EXPECT_EQ(std::u16string(ref.GetNickname()), forty.substr(0, 31));
    EXPECT_EQ(std::u16string(ref.m_loginId), u"");
    EXPECT_EQ(ref.GetSerial(), 0x100000002ull);
    EXPECT_EQ(CRZUserRefRecord(2, u"n", u"id", 1).GetSerial(), 0x100000002ull);

    ref.SetFlag(2); // the header travels with the copied reference
    CRZRejectedUserRecord rejected(ref, forty.c_str());
    EXPECT_EQ(std::u16string(rejected.m_memo), forty.substr(0, 31));
    EXPECT_EQ(rejected.m_user.GetFlag(), 2);
    EXPECT_EQ(std::u16string(CRZRejectedUserRecord(ref, nullptr).m_memo), u"");
}

TEST(UserRecords, SplitAndParseUserReferences)
{
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> tokens;
    };
    const Case cases[] = {
        { u"a b;;c\t;", { u"ab", u"c" } },
        { u"a; b", { u"a", u"b" } },
        { u";;; \t;\r\n;", {} },
        { u"", {} },
        { u"  lone  ", { u"lone" } },
        { u"x;y z ;\n;w", { u"x", u"yz", u"w" } },
    };
    for (const Case& c : cases) {
        const std::u16string text(c.text);
        EXPECT_EQ(SplitWideString(c.text, u";"), c.tokens) << std::string(text.begin(), text.end());
        std::vector<CRZUserRefRecord> refs(3);
        EXPECT_EQ(ParseUserRefList(c.text, refs, 77), c.tokens.empty() ? 0 : 1);
        ASSERT_EQ(refs.size(), c.tokens.size());
        for (size_t i = 0; i < refs.size(); ++i) {
            EXPECT_EQ(std::u16string(refs[i].m_nickname), c.tokens[i]);
            EXPECT_EQ(std::u16string(refs[i].m_loginId), u"");
            EXPECT_EQ(refs[i].GetSerial(), 77u);
        }
    }
    EXPECT_TRUE(SplitWideString(nullptr, u";").empty());
    EXPECT_EQ(SplitWideString(u"a,b;c", u",;"), (std::vector<std::u16string> { u"a", u"b", u"c" }));
    std::vector<CRZUserRefRecord> longName;
    ParseUserRefList(std::u16string(40, u'n').c_str(), longName, 1);
    ASSERT_EQ(longName.size(), 1u);
    EXPECT_EQ(std::u16string(longName[0].m_nickname).size(), 31u);
}

} // namespace
