#include "stream/records/session_records.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

void FillMember(CRZSessionMemberRecord& r, Filler& f)
{
    f.All(r.m_memberSerial, r.m_loginId, r.m_memberText2, r.m_gameCode, r.m_characterKey, r.m_displayName,
        r.m_memberWord3);
}

TEST(SessionRecords, DefaultFormsAndFullRoundTrips)
{
    CheckRecord<CRZChatMessageRecord>(
        "01 01 6D 63 1D 00 00 00 " + Z(8) + Extra1() + "00 00 00 00 " + Z(4), [](CRZChatMessageRecord& r, Filler& f) {
            f.All(r.m_messageWord1, r.m_messageWord2, r.m_senderName, r.m_chatHeader, r.m_fontTag, r.m_text,
                r.m_messageWord3);
        });
    // Kind, words 2 and 3, the byte, words 5 and 6, keys 1 and 2, words 9 to 12.
    CheckRecord<CRZSessionInfoRecord>(
        "01 01 69 73 35 00 00 00 " + Z(12) + "00 " + Z(8) + Z(16) + Z(16), [](CRZSessionInfoRecord& r, Filler& f) {
            f.All(r.m_sessionKind, r.m_gameCode, r.m_gameWord, r.m_sessionByte, r.m_sessionWord5, r.m_sessionWord6,
                r.m_sessionKey1, r.m_sessionKey2, r.m_partnerGameCode, r.m_partnerCharacterKey, r.m_status,
                r.m_sessionWord12);
        });
    CheckRecord<CRZSessionMemberRecord>("01 01 6D 73 59 01 00 00 " + Z(8) + "00 00 " + Z(8) + "00 " + Z(4) + Extra2(),
        [](CRZSessionMemberRecord& r, Filler& f) { FillMember(r, f); });
    CheckRecord<CRZSessionMemberListRecord>(
        "01 01 6C 6D 04 00 00 00  00 00 00 00", [](CRZSessionMemberListRecord& r, Filler& f) {
            r.m_members.resize(2);
            FillMember(r.m_members[0], f);
            FillMember(r.m_members[1], f);
        });
    CheckRecord<CRZFileEventRecord>(
        "01 01 65 66 12 00 00 00 " + Z(4) + "00 " + Z(12) + "00", [](CRZFileEventRecord& r, Filler& f) {
            f.All(r.m_fileId, r.m_fileName, r.m_transferState, r.m_fileSize, r.m_bytesTransferred, r.m_eventByte);
        });
    CheckRecord<CRZFilePathRecord>("01 01 70 66 01 00 00 00  00", [](CRZFilePathRecord& r, Filler& f) { f(r.m_path); });
    CheckRecord<CRZRawMessageRecord>(
        "01 01 6D 72 15 00 00 00 " + Z(16) + Z(4) + "00", [](CRZRawMessageRecord& r, Filler& f) {
            uint64_t id1, id2;
            f.All(id1, id2);
            r.SetIds(id1, id2);
            std::vector<uint8_t> data(CRZRawMessageRecord::kMaxData);
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<uint8_t>(i * 13 + 1);
            r.SetData(data.data(), static_cast<uint32_t>(data.size()));
        });
}

TEST(SessionRecords, SessionWordsMakeTheUserKey)
{
    CRZSessionInfoRecord session;
    session.m_sessionKey1 = 0x1111111122222222ull;
    session.m_gameCode = 3;
    session.m_gameWord = 4;
    session.m_sessionKey2 = 0x5555555566666666ull;
    session.m_partnerGameCode = 7;
    session.m_partnerCharacterKey = 8;
    const CRZUserKey key = session.GetUserKey();
    EXPECT_EQ(key.m_serial.GetValue(), 0x5555555566666666ull);
    EXPECT_EQ(key.m_ownerGameCode, 3u);
    EXPECT_EQ(key.m_ownerCharacterKey, 4u);
    EXPECT_EQ(key.m_gameCode, 7u);
    EXPECT_EQ(key.m_characterKey, 8u);
}

TEST(SessionRecords, RawMessagesTravelIdsHighHalfFirstAndNeverClaimMoreThanTheyHold)
{
    const uint8_t data[] = { 0xAA, 0xBB, 0xCC };
    CRZRawMessageRecord message(RZMake64(1, 2), RZMake64(3, 4), data, 3);
    CRZRawMessageRecord fresh;
    EXPECT_EQ(WrittenHex(message),
        Hex("01 01 6D 72 18 00 00 00  01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"
            "03 00 00 00  0C AA BB CC"));
    EXPECT_EQ(fresh.GetData()[100], 0) << "the data buffer starts zeroed";

    std::vector<uint8_t> big(5000, 0x5A);
    EXPECT_EQ(CRZRawMessageRecord(1, 2, big.data(), 5000).GetLength(), 4096u);
    EXPECT_EQ(CRZRawMessageRecord(1, 2, nullptr, 20).GetLength(), 0u);

    struct Case {
        const char* what;
        std::string body; // length field and blob
        uint32_t length; // what the record then holds
        uint8_t last; // its last byte
    };
    std::string blob4100 = "11 40 00 00 ";
    for (int i = 0; i < 4100; ++i)
        blob4100 += "5A ";
    const Case cases[] = {
        { "length field above 4096", "88 13 00 00 " + blob4100, 4096, 0x5A },
        { "blob shorter than the length field", "0A 00 00 00  0C 01 02 03", 3, 0x03 },
        { "blob longer than the length field", "02 00 00 00  0C 01 02 03", 2, 0x02 },
        { "blob missing", "0A 00 00 00", 0, 0 },
        { "blob count past the body", "0A 00 00 00  28 01 02", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t bodyLength = zqtest::FromHex(c.body).size() + 16;
        std::vector<uint8_t> block = zqtest::FromHex("01 01 6D 72 00 00 00 00" + Z(16) + c.body);
        RZStore32(block.data() + 4, static_cast<uint32_t>(bodyLength));
        Attached in(Frame(block));
        CRZRawMessageRecord read(9, 9, data, 3);
        EXPECT_EQ(read.Deserialize(in.stream), 1);
        EXPECT_EQ(read.GetLength(), c.length);
        if (c.length) {
            EXPECT_EQ(read.GetData()[c.length - 1], c.last);
        }
        EXPECT_EQ(read.GetId1(), 0u);
    }
}

} // namespace
