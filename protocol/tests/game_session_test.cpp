#include "protocol/game_session.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace prototest;

namespace {

// A default session record block: kind, words 2 and 3, the byte, words 5 and 6, keys 1
// and 2, words 9 to 12.
const std::string kSessionInfo = "01 01 69 73 35 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00  00"
                                 "  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                 "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ";

TEST(GameSession, RequestsCarryTheSessionKeyAsTheirValue)
{
    CRZGSWantCloseFunc close(5, 0);
    close.SetRequest();
    EXPECT_EQ(Written(close), Hex("01 01 6F 66 05 00 00 00 | 05 00 00 00 | 00"));
    // The flag byte comes back with the reply.
    EXPECT_EQ(ReadReply(close, "01 01 6F 66 05 00 00 00 | 01 00 00 00 | 07"), 1);
    EXPECT_EQ(close.GetResult(), 1u);
    EXPECT_EQ(close.m_flag, 7u);

    CRZGSGetSessionInfoFunc info(9);
    info.SetRequest();
    EXPECT_EQ(Written(info), Hex("01 01 6F 66 04 00 00 00 | 09 00 00 00"));
    info.m_members.resize(2);
    info.m_info.m_sessionKind = 3;
    EXPECT_EQ(ReadReply(info, "01 01 6F 66 45 00 00 00 | 01 00 00 00 | " + kSessionInfo + "| 00 00 00 00"), 1);
    EXPECT_EQ(info.m_info.m_sessionKind, 0u);
    EXPECT_TRUE(info.m_members.empty());

    CRZGSInviteUserFunc invite(3, CRZShortUserKey { CRZSerial64(2, 1), 4, 5 });
    invite.SetRequest();
    EXPECT_EQ(Written(invite),
        Hex("01 01 6F 66 14 00 00 00 | 03 00 00 00 | 01 00 00 00 02 00 00 00 04 00 00 00 05 00 00 00"));
}

TEST(GameSession, CreatedEventEndsWithTheExtraValueAndTheReceivedByte)
{
    CRZGSSessionCreatedEvent event(0x41, {}, {}, 5, 1);
    const std::string written = Written(event);
    EXPECT_EQ(written, Hex("01 01 6F 65 47 00 00 00 | 41 00 00 00 | " + kSessionInfo + "| 00 00 00 00 | 05 01"));
    CRZGSSessionCreatedEvent read;
    Received received(written);
    EXPECT_EQ(read.Deserialize(received.stream), 1);
    EXPECT_EQ(read.GetKey(), 0x41u);
    EXPECT_EQ(read.GetExtraValue(), 5u);
    EXPECT_EQ(read.m_byMsgRecv, 1u);

    event.SetExtraValue(7);
    EXPECT_EQ(Written(event).substr(written.size() - 5), Hex("07 01"));
}

// The extra value travels as one byte, so a copy made through the body (CopyFrom) or a
// round trip keeps only its low byte; the events without one ignore it.
TEST(GameSession, ExtraValueKeepsItsLowByteThroughTheBody)
{
    struct Row {
        const char* name;
        std::unique_ptr<CRZEvent> event;
        std::unique_ptr<CRZEvent> copy;
        uint32_t travels;
    };
    Row rows[] = {
        { "created", std::make_unique<CRZGSSessionCreatedEvent>(), std::make_unique<CRZGSSessionCreatedEvent>(), 2 },
        { "established", std::make_unique<CRZGSSessionEstablishedEvent>(),
            std::make_unique<CRZGSSessionEstablishedEvent>(), 2 },
        { "session info", std::make_unique<CRZGSSessionInfoEvent>(), std::make_unique<CRZGSSessionInfoEvent>(), 2 },
        { "failed", std::make_unique<CRZGSSessionFailedEvent>(), std::make_unique<CRZGSSessionFailedEvent>(), 0 },
        { "member left", std::make_unique<CRZGSMemberLeavedEvent>(), std::make_unique<CRZGSMemberLeavedEvent>(), 0 },
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.event->SetExtraValue(0x102);
        EXPECT_EQ(row.event->GetExtraValue(), row.travels ? 0x102u : 0u);
        row.copy->SetExtraValue(9);
        row.copy->CopyFrom(*row.event);
        EXPECT_EQ(row.copy->GetExtraValue(), row.travels);
    }
    CRZGSSessionInfoEvent info;
    info.SetExtraValue(0x102);
    const std::string written = Written(info);
    EXPECT_EQ(written.substr(written.size() - 2), "02");
}

TEST(GameSession, MemberEventKeyIsItsFirstWord)
{
    CRZGSMemberLeavedEvent left;
    Received body("01 01 6F 65 04 00 00 00 | 29 00 00 00");
    EXPECT_EQ(left.Deserialize(body.stream), 1);
    EXPECT_EQ(left.GetKey(), 41u);
    EXPECT_EQ(left.GetExtraValue(), 0u);

    // A body cut before the trailing bytes reads them as 0.
    CRZGSSessionCreatedEvent created(1, {}, {}, 5, 1);
    Received cut("01 01 6F 65 45 00 00 00 | 02 00 00 00 | " + kSessionInfo + "| 00 00 00 00");
    EXPECT_EQ(created.Deserialize(cut.stream), 1);
    EXPECT_EQ(created.GetKey(), 2u);
    EXPECT_EQ(created.GetExtraValue(), 0u);
    EXPECT_EQ(created.m_byMsgRecv, 0u);
}

} // namespace
