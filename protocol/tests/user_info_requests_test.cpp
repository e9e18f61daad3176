#include "protocol/tests/protocol_helpers.h"
#include "protocol/tests/round_trip.h"
#include "protocol/user_info_requests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace prototest;

namespace {

CRZFindUserResultRecord SampleResult(uint32_t word)
{
    CRZFindUserResultRecord result;
    result.m_serial = CRZSerial64(1, 2);
    RZCopyWide(result.m_resultText1, u"찾은 사람");
    RZCopyWide(result.m_resultText3, u"t3");
    result.m_resultWord1 = word;
    result.m_resultWord5 = 5;
    return result;
}

TEST(UserInfoRequests, FindUserSendsTheQueryBlockAndReadsTheReplyWord)
{
    CRZFindUserRequestRecord query;
    query.m_queryWord1 = 1;
    RZCopyWide(query.m_queryText, u"a");
    query.m_queryByte = 1;
    CRZFindUserFunc find(query);
    find.SetRequest();
    EXPECT_EQ(Written(find),
        Hex("01 01 6F 66  28 00 00 00 | 00 00 00 00"
            " | 01 01 72 66  1C 00 00 00" // 'fr' block
            " | 01 00 00 00 | 04 61 00 | 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00 | 01"));
    EXPECT_EQ(ReadReply(find, "01 01 6F 66  08 00 00 00 | 01 00 00 00 | 07 00 00 00"), 1);
    EXPECT_EQ(find.GetResult(), 1u);
    EXPECT_EQ(find.m_searchReplyWord, 7u);
    EXPECT_EQ(find.m_query.m_queryWord1, 1u);
}

TEST(UserInfoRequests, ReportTextsAreCutAndANullTextTravelsEmpty)
{
    auto report = std::make_unique<CRZSendReportMsgFunc>(5, 255, u"p", u"r", nullptr, 7, 8, u"me");
    report->SetRequest();
    EXPECT_EQ(Written(*report),
        Hex("01 01 6F 66  26 00 00 00 | 00 00 00 00"
            " | 01 01 69 72  1A 00 00 00" // 'ri' block
            " | 05 | FF | 07 00 00 00 | 08 00 00 00" // kind, reason code, report words 1 and 2
            " | 04 70 00 | 04 72 00 | 00" // reported name, reason, evidence (none)
            " | 00 00 00 00 | 08 6D 00 65 00")); // report word 3, reporter

    const std::u16string reason(5000, u'r');
    const std::u16string evidence(25000, u'e');
    const std::u16string name(40, u'n');
    auto cut = std::make_unique<CRZSendReportMsgFunc>(
        5, 1, name.c_str(), reason.c_str(), evidence.c_str(), 0, 0, name.c_str());
    EXPECT_EQ(std::u16string(cut->m_report.m_reasonText), reason.substr(0, 3999));
    EXPECT_EQ(std::u16string(cut->m_report.m_evidenceText), evidence.substr(0, 19999));
    EXPECT_EQ(std::u16string(cut->m_report.m_reportedName), name.substr(0, 31));
    EXPECT_EQ(std::u16string(cut->m_report.m_reporterName), name.substr(0, 31));
}

TEST(UserInfoRequests, ConstructorsCutTheirTexts)
{
    const std::u16string text(3000, u'x');
    auto note = std::make_unique<CRZSendNoteExMsgFunc>(3, text.c_str());
    EXPECT_EQ(std::u16string(note->m_note.m_longText), text.substr(0, 2047));
    EXPECT_EQ(note->m_note.m_noteWord, 3u);
    note->m_result = 1;
    note->SetReply();
    EXPECT_EQ(Written(*note), Hex("01 01 6F 66  04 00 00 00 | 01 00 00 00"));

    CRZGetUserInfoFunc info(std::u16string(32, u'i').c_str(), 4);
    info.SetRequest();
    EXPECT_EQ(std::u16string(info.m_userId), std::u16string(31, u'i'));

    CRZCustomNotifyFunc notify(1, text.c_str(), 6);
    EXPECT_EQ(std::u16string(notify.m_notification.m_notifyText), text.substr(0, 255));
    EXPECT_EQ(notify.m_notification.m_notifyWord6, 6u);
}

TEST(UserInfoRequests, ResultListReplacesHeldResultsAndStopsAtTheBodyEnd)
{
    CRZGetFindUserResultFunc results(9);
    results.m_results = { SampleResult(1) };
    EXPECT_EQ(ReadReply(results, "01 01 6F 66  08 00 00 00 | 01 00 00 00 | 00 00 00 00"), 1);
    EXPECT_TRUE(results.m_results.empty());
    EXPECT_EQ(results.m_searchWord, 9u);

    CRZGetFindUserResultFunc two(1);
    two.m_results = { SampleResult(1), SampleResult(2) };
    two.SetReply();
    std::string bytes = Written(two);
    bytes.replace(3 * 12, 11, "ff ff ff ff"); // count 0xFFFFFFFF, two elements present
    CRZGetFindUserResultFunc read;
    EXPECT_EQ(ReadReply(read, bytes), 1);
    ASSERT_EQ(read.m_results.size(), 2u);
    EXPECT_EQ(read.m_results[1].m_resultWord1, 2u);
}

TEST(UserInfoFamily, EveryClassRoundTripsPopulated)
{
    CRZGetUserInfoFunc info(u"someone", 3);
    CRZFindUserRequestRecord query;
    query.m_queryWord2 = 2;
    RZCopyWide(query.m_queryText, u"q");
    CRZFindUserFunc find(query);
    find.m_searchReplyWord = 4;
    CRZGetFindUserResultFunc results(5);
    results.m_results = { SampleResult(1), SampleResult(2) };
    auto note = std::make_unique<CRZSendNoteExMsgFunc>(6, u"긴 쪽지");
    auto report = std::make_unique<CRZSendReportMsgFunc>(5, 16, u"p", u"why", u"log", 7, 8, u"me");
    CRZCustomNotifyRecord record;
    record.m_kind = 1;
    record.m_notifyId2 = 0x1122334455667788ull;
    RZCopyWide(record.m_shortText2, u"s");
    record.m_notifyDate.year = 2026;
    record.m_notifyDate.month = 12;
    record.m_notifyDate.day = 14;
    CRZCustomNotifyFunc notify(record);
    for (CRZFunc* func : std::initializer_list<CRZFunc*> { &info, &find, &results, note.get(), report.get(), &notify })
        func->m_result = 1;
    ExpectRoundTrip(info);
    ExpectRoundTrip(find);
    ExpectRoundTrip(results);
    ExpectRoundTrip(*note);
    ExpectRoundTrip(*report);
    ExpectRoundTrip(notify);
}

} // namespace
