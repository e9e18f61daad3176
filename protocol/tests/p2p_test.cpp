#include "protocol/p2p.h"
#include "protocol/tests/object_checks.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace prototest;

namespace {

std::vector<uint8_t> Bytes(size_t n)
{
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    return data;
}

TEST(P2P, EveryClassRoundTripsPopulatedAndSurvivesEveryCut)
{
    const std::vector<uint8_t> data = Bytes(40);
    const uint64_t first = 0x0102030405060708;
    const uint64_t targets[3] = { 0x1111111122222222, 0x3333333344444444, 0x5555555566666666 };
    const CRZRawMessageRecord raw(0xA1A2A3A4A5A6A7A8, 0xB1B2B3B4B5B6B7B8, data.data(), 40);
    std::vector<Populated> rows = {
        { "login",
            [] {
                auto f = std::make_unique<CRZP2PLoginFunc>(u"login text");
                f->m_replyWord = 0x51;
                return f;
            } },
        { "send data",
            [&] {
                auto f = std::make_unique<CRZP2PSendDataFunc>(7, raw, 0x52);
                f->m_replyWord1 = 0x53;
                f->m_replyWord2 = 0x54;
                return f;
            } },
        { "logout",
            [] {
                auto f = std::make_unique<CRZP2PLogoutFunc>();
                f->m_replyWord = 0x55;
                return f;
            } },
        { "multi-send",
            [&] {
                auto f = std::make_unique<CRZP2PMultiSendDataFunc>(&first, targets, 3, data.data(), 40, 0x56);
                f->m_replyWord1 = 0x57;
                f->m_replyWord2 = 0x58;
                return f;
            } },
        { "login reply", [&] { return std::make_unique<CRZP2PLoginReplyEvent>(0x61, &first); } },
        { "send data reply", [] { return std::make_unique<CRZP2PSendDataReplyEvent>(0x62, 0x63); } },
        { "message", [&] { return std::make_unique<CRZP2PMessageEvent>(raw); } },
        { "connection closed", [] { return std::make_unique<CRZP2PConnectionClosedEvent>(0x64); } },
    };
    CheckPopulated(rows);
}

TEST(P2P, MultiSendIdsTravelHighHalfFirst)
{
    const uint64_t first = 0x0000000A0000000B;
    const uint64_t targets[2] = { 0x0000000C0000000D, 0x0000000E0000000F };
    const uint8_t data[3] = { 0xD1, 0xD2, 0xD3 };
    CRZP2PMultiSendDataFunc send(&first, targets, 2, data, 3, 0x99);
    uint32_t value = 1;
    EXPECT_EQ(RequestBody(send, &value),
        Hex("0A 00 00 00 0B 00 00 00 | 02 00 00 00 | 0C 00 00 00 0D 00 00 00 | 0E 00 00 00 0F 00 00 00"
            " | 03 00 00 00 | 0C D1 D2 D3 | 99 00 00 00"));
    EXPECT_EQ(value, 0u);

    CRZP2PMultiSendDataFunc empty(&first, nullptr, 5, nullptr, 9, 1);
    EXPECT_EQ(empty.GetTargetCount(), 0u);
    EXPECT_EQ(empty.GetDataLength(), 0u);
    EXPECT_EQ(RequestBody(empty), Hex("0A 00 00 00 0B 00 00 00 | 00 00 00 00 | 00 00 00 00 | 00 | 01 00 00 00"));

    CRZP2PMultiSendDataFunc reply;
    EXPECT_EQ(reply.m_replyWord1, kRZP2PNoReply);
    reply.m_result = 1;
    reply.m_replyWord1 = 2;
    reply.m_replyWord2 = 3;
    reply.SetReply();
    EXPECT_EQ(Written(reply), Hex("01 01 6F 66  0C 00 00 00 | 01 00 00 00 | 02 00 00 00 | 03 00 00 00"));
}

TEST(P2P, MultiSendHoldsAtMostThirtyTwoTargetsAndFourKilobytes)
{
    std::vector<uint64_t> targets(40);
    std::iota(targets.begin(), targets.end(), 1);
    const std::vector<uint8_t> data = Bytes(5000);
    CRZP2PMultiSendDataFunc send(nullptr, targets.data(), 40, data.data(), 5000, 0);
    EXPECT_EQ(send.GetTargetCount(), 32u);
    EXPECT_EQ(send.GetTargetId(31), 32u);
    EXPECT_EQ(send.GetTargetId(32), 0u);
    EXPECT_EQ(send.GetDataLength(), 4096u);

    send.SetRequest();
    const std::vector<uint8_t> written = WrittenBytes(send);
    // header 8, base 4, first id 8, count 4, 32 ids, length 4, varint 2, data, send word 4
    ASSERT_EQ(written.size(), 8 + 4 + 8 + 4 + 32 * 8 + 4 + 2 + 4096 + 4u);
    EXPECT_EQ(RZLoad32(written.data() + 20), 32u);
    EXPECT_EQ(RZLoad32(written.data() + 24 + 31 * 8 + 4), 32u);
    EXPECT_EQ(RZLoad32(written.data() + 24 + 32 * 8), 4096u);
    EXPECT_EQ(zqtest::ToHex(written.data() + 24 + 32 * 8 + 4, 2), "01 40"); // varint 4096
}

TEST(P2P, MultiSendReadStoresNoMoreThanItHolds)
{
    // A foreign body: 40 ids and a stated length of 5000 with a blob of 5000 bytes. The
    // object keeps 32 ids and 4096 bytes, and the send word after them still lines up.
    std::vector<uint8_t> body = zqtest::FromHex("01 01 6F 66 00 00 00 00 | 00 00 00 00 | 00 00 00 00 01 00 00 00"
                                                " | 28 00 00 00");
    for (uint32_t i = 1; i <= 40; ++i) {
        const std::vector<uint8_t> id = zqtest::FromHex("00 00 00 00");
        body.insert(body.end(), id.begin(), id.end());
        body.push_back(static_cast<uint8_t>(i));
        body.insert(body.end(), 3, 0);
    }
    for (uint8_t b : zqtest::FromHex("88 13 00 00 | 21 4E")) // 5000, then the blob count 5000
        body.push_back(b);
    const std::vector<uint8_t> data = Bytes(5000);
    body.insert(body.end(), data.begin(), data.end());
    for (uint8_t b : zqtest::FromHex("77 00 00 00"))
        body.push_back(b);
    RZStore32(body.data() + 4, static_cast<uint32_t>(body.size() - 8));

    CRZP2PMultiSendDataFunc read;
    read.SetRequest();
    Received request(body);
    EXPECT_EQ(read.Deserialize(request.stream), 1);
    EXPECT_EQ(read.m_firstId, 1u);
    EXPECT_EQ(read.GetTargetCount(), 32u);
    EXPECT_EQ(read.GetTargetId(0), 1u);
    EXPECT_EQ(read.GetTargetId(31), 32u);
    EXPECT_EQ(read.GetDataLength(), 4096u);
    EXPECT_EQ(read.GetData()[4095], data[4095]);
    EXPECT_EQ(read.m_sendWord, 0x77u);

    // A count no body can hold ends with the body, not after four billion reads.
    CRZP2PMultiSendDataFunc huge;
    huge.SetRequest();
    Received hugeCount("01 01 6F 66 14 00 00 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 | FF FF FF FF | 01 00 00 00");
    EXPECT_EQ(huge.Deserialize(hugeCount.stream), 1);
    EXPECT_EQ(huge.GetTargetCount(), 32u);
    EXPECT_EQ(huge.GetDataLength(), 0u);
}

TEST(P2P, LoginSendsAnEmptyTextWhenNoneWasGiven)
{
    CRZP2PLoginFunc login;
    EXPECT_FALSE(login.m_text.IsOwned());
    EXPECT_EQ(RequestBody(login), Hex("00"));
    const std::u16string longText(1500, u'l');
    CRZP2PLoginFunc cut(longText.c_str());
    EXPECT_EQ(cut.m_text.Length(), 1023u);
    EXPECT_EQ(CRZP2PLoginFunc(7u).m_replyWord, 7u);
}

TEST(P2P, SendDataCarriesItsKeyOnlyWhenBuiltWithOne)
{
    const uint8_t data[2] = { 0xAB, 0xCD };
    CRZRawMessageRecord raw(0x0000000100000002, 3, data, 2);
    CRZP2PSendDataFunc keyed(0x44, raw, 9);
    uint32_t value = 0;
    const std::string body = RequestBody(keyed, &value);
    EXPECT_EQ(value, 0x44u);
    CRZRawMessageRecord rawCopy = raw;
    EXPECT_EQ(body, Hex(RecordHex(rawCopy) + "01 00 00 00 | 09 00 00 00"));
    EXPECT_EQ(keyed.m_replyWord1, kRZP2PNoReply);
    EXPECT_EQ(keyed.m_replyWord2, 0u);

    CRZP2PSendDataFunc unkeyed(raw, 9);
    EXPECT_EQ(RequestBody(unkeyed, &value), Hex(RecordHex(rawCopy) + "00 00 00 00 | 09 00 00 00"));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(CRZP2PSendDataFunc(5u).m_replyWord1, 5u);
}

// The first reply word stays -1 ("no reply") unless the reply holds all of it: a reply
// cut short must not read as a reply word of 0.
TEST(P2P, FirstReplyWordKeepsItsNoReplyValueUntilOneIsRead)
{
    struct Case {
        const char* payload;
        uint32_t expected;
    };
    const Case cases[] = {
        { "01 01 6F 66  04 00 00 00 | 01 00 00 00", kRZP2PNoReply },
        { "01 01 6F 66  06 00 00 00 | 01 00 00 00 | 05 00", kRZP2PNoReply },
        { "01 01 6F 66  08 00 00 00 | 01 00 00 00 | 05 00 00 00", 5 },
        { "01 01 6F 66  08 00 00 00 | 01 00 00 00 | 00 00 00 00", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        CRZP2PLoginFunc login(u"x");
        CRZP2PSendDataFunc send;
        CRZP2PLogoutFunc logout;
        CRZP2PMultiSendDataFunc multi;
        EXPECT_EQ(ReadReply(login, c.payload), 1);
        EXPECT_EQ(ReadReply(send, c.payload), 1);
        EXPECT_EQ(ReadReply(logout, c.payload), 1);
        EXPECT_EQ(ReadReply(multi, c.payload), 1);
        EXPECT_EQ(login.m_replyWord, c.expected);
        EXPECT_EQ(send.m_replyWord1, c.expected);
        EXPECT_EQ(logout.m_replyWord, c.expected);
        EXPECT_EQ(multi.m_replyWord1, c.expected);
        EXPECT_EQ(logout.GetResult(), 1u);
    }
}

TEST(P2P, EventBodies)
{
    const uint64_t id = 0x0000000A0000000B;
    CRZP2PLoginReplyEvent reply(1, &id);
    EXPECT_EQ(EventBody(reply), Hex("01 00 00 00 | 0A 00 00 00 0B 00 00 00"));
    EXPECT_EQ(CRZP2PLoginReplyEvent(1, nullptr).m_id, 0u);

    CRZP2PSendDataReplyEvent sent(2, 3);
    EXPECT_EQ(EventBody(sent), Hex("02 00 00 00 | 03 00 00 00"));

    const std::vector<uint8_t> data = Bytes(5000);
    CRZP2PMessageEvent message(&id, nullptr, data.data(), 5000);
    EXPECT_EQ(message.m_message.GetId1(), id);
    EXPECT_EQ(message.m_message.GetId2(), 0u);
    EXPECT_EQ(message.m_message.GetLength(), 4096u);

    for (RZEventCode code = 0xE001; code <= 0xE004; ++code) {
        std::unique_ptr<CRZEvent> event = CreateEventByCode(code);
        ASSERT_NE(event, nullptr);
        Received body("01 01 6F 65  04 00 00 00 | 2A 00 00 00");
        EXPECT_EQ(event->Deserialize(body.stream), 1);
        EXPECT_EQ(event->GetKey(), 0u);
    }
}

} // namespace
