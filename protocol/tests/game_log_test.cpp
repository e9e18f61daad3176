#include "protocol/game_log.h"
#include "protocol/tests/protocol_helpers.h"
#include "protocol/tests/round_trip.h"

#include <gtest/gtest.h>

#include <string>

using namespace prototest;

namespace {

TEST(GameLogRequests, CharacterKeyGoesBeforeTheNameInThe32BitFormAndAfterItInThe64BitForm)
{
    CRZCharacterRemoveFunc remove(1, 2, u"ab", 9);
    remove.SetRequest();
    EXPECT_EQ(Written(remove),
        Hex("01 01 6F 66  15 00 00 00 | 00 00 00 00" // request value
            " | 01 00 00 00  02 00 00 00" // key: low half, high half
            " | 08 61 00 62 00" // name "ab"
            " | 09 00 00 00")); // word 3

    CRZCharacterRemove64Func remove64(u"ab", 0x0000000200000001ull, 9);
    remove64.SetRequest();
    EXPECT_EQ(Written(remove64),
        Hex("01 01 6F 66  15 00 00 00 | 00 00 00 00"
            " | 08 61 00 62 00" // name "ab"
            " | 01 00 00 00  02 00 00 00" // the same key, low half first
            " | 09 00 00 00"));

    CRZCharacterSync64Func sync64(u"c", 0x0102030405060708ull, 3, 4);
    sync64.SetRequest();
    EXPECT_EQ(Written(sync64),
        Hex("01 01 6F 66  17 00 00 00 | 00 00 00 00 | 04 63 00 | 08 07 06 05  04 03 02 01"
            " | 03 00 00 00 | 04 00 00 00"));
}

TEST(GameLogRequests, CharacterWordsTakeTheirPlacesAndDefaults)
{
    CRZCharacterLoginFunc login(u"n", 7, 9);
    login.SetRequest();
    EXPECT_EQ(Written(login),
        Hex("01 01 6F 66  13 00 00 00 | 00 00 00 00 | 04 6E 00 | 00 00 00 00  07 00 00 00  09 00 00 00"));
    CRZCharacterLogoutFunc logout;
    logout.SetRequest();
    EXPECT_EQ(
        Written(logout), Hex("01 01 6F 66  11 00 00 00 | 00 00 00 00 | 00 | 00 00 00 00  00 00 00 00  01 00 00 00"));
    CRZCharacterSyncFunc sync(u"n", 2, 3, 4);
    sync.SetRequest();
    EXPECT_EQ(Written(sync),
        Hex("01 01 6F 66  17 00 00 00 | 00 00 00 00 | 04 6E 00"
            " | 00 00 00 00  02 00 00 00  03 00 00 00  04 00 00 00"));

    const std::u16string longName(40, u'k');
    CRZCharacterChangeName64Func renamed(longName.c_str(), 1, 1);
    EXPECT_EQ(std::u16string(renamed.m_name), longName.substr(0, 31));
    // Any direction but the request carries the result alone.
    renamed.m_result = 1;
    renamed.SetReply();
    EXPECT_EQ(Written(renamed), Hex("01 01 6F 66  04 00 00 00 | 01 00 00 00"));
}

TEST(GameLogRequests, SessionIdTravelsOnlyInTheReply)
{
    CRZGameLogGetSessionIDFunc session;
    session.SetRequest();
    EXPECT_EQ(Written(session), Hex("01 01 6F 66  04 00 00 00 | 00 00 00 00"));
    EXPECT_EQ(ReadReply(session, "01 01 6F 66  0B 00 00 00 | 01 00 00 00 | 08 53 00 31 00 | FF FF"), 1);
    EXPECT_EQ(std::u16string(session.m_sessionId), u"S1");

    CRZGameLogFinalizeFunc finalize;
    finalize.SetRequest();
    EXPECT_EQ(Written(finalize), Hex("01 01 6F 66  04 00 00 00 | 00 00 00 00"));
}

TEST(GameLogEvents, LogCategoryIsExactlyTwoBytes)
{
    CRZLogReportSyncEvent sync(0x1234);
    EXPECT_EQ(Written(sync), Hex("01 01 6F 65  02 00 00 00 | 34 12"));

    CRZLogReportSyncEvent shortBody(0x5555);
    Received oneByte("01 01 6F 65  01 00 00 00 | 34");
    EXPECT_EQ(shortBody.Deserialize(oneByte.stream), 1);
    EXPECT_EQ(shortBody.m_category, 0);

    CRZAttendanceEventEvent attendance;
    Received body("01 01 6F 65  08 00 00 00 | 00 00 01 00 | 02 00 00 00");
    ASSERT_EQ(attendance.Deserialize(body.stream), 1);
    EXPECT_EQ(attendance.m_attendanceWord, CRZAttendanceEventEvent::kStatisticsOn);
    EXPECT_EQ(attendance.m_attendanceWord2, 2u);
    EXPECT_EQ(attendance.GetKey(), 0u);
}

TEST(GameLogFamily, EveryClassRoundTripsPopulated)
{
    CRZCharacterLoginFunc login(u"로그인", 1, 2);
    login.m_word1 = 3;
    CRZCharacterLogoutFunc logout(u"out", 4, 5);
    CRZCharacterRemoveFunc remove(6, 7, u"rm", 8);
    CRZCharacterChangeNameFunc rename(9, 10, u"nm", 11);
    CRZCharacterLogin64Func login64(u"a", 0x1122334455667788ull, 2);
    CRZCharacterLogout64Func logout64(u"b", 0x8877665544332211ull, 3);
    CRZCharacterRemove64Func remove64(u"c", 5, 4);
    CRZCharacterChangeName64Func rename64(u"d", 6, 5);
    CRZCharacterSyncFunc sync(u"e", 1, 2, 3);
    sync.m_word1 = 4;
    CRZCharacterSync64Func sync64(u"f", 7, 8, 9);
    CRZGameLogInitializeFunc init(u"t1", u"t2", u"t3");
    CRZGameLogFinalizeFunc finalize;
    CRZGameLogWriteStageLogFunc stage(3, u"stage");
    CRZGameLogWriteErrorLogFunc error(4, u"error");
    CRZGameLogGetSessionIDFunc session;
    RZCopyWide(session.m_sessionId, u"session");
    CRZTessikWritePlayLogFunc play(5, 6, u"play");
    for (CRZFunc* func : std::initializer_list<CRZFunc*> { &login, &logout, &remove, &rename, &login64, &logout64,
             &remove64, &rename64, &sync, &sync64, &init, &finalize, &stage, &error, &session, &play })
        func->m_result = 0x42;
    ExpectRoundTrip(login);
    ExpectRoundTrip(logout);
    ExpectRoundTrip(remove);
    ExpectRoundTrip(rename);
    ExpectRoundTrip(login64);
    ExpectRoundTrip(logout64);
    ExpectRoundTrip(remove64);
    ExpectRoundTrip(rename64);
    ExpectRoundTrip(sync);
    ExpectRoundTrip(sync64);
    ExpectRoundTrip(init);
    ExpectRoundTrip(finalize);
    ExpectRoundTrip(stage);
    ExpectRoundTrip(error);
    ExpectRoundTrip(session);
    ExpectRoundTrip(play);

    CRZAttendanceEventEvent attendance(1, 2);
    CRZLogReportSyncEvent report(0xBEEF);
    ExpectRoundTrip(attendance);
    ExpectRoundTrip(report);
}

} // namespace
