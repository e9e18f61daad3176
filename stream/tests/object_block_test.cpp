#include "stream/object_block.h"
#include "stream/tests/stream_helpers.h"
#include "stream/tests/test_records.h"

#include <gtest/gtest.h>

using namespace streamtest;
using zqtest::FromHex;
using zqtest::ToHex;

namespace {

constexpr uint16_t kUi = 0x7569;

TEST(ObjectBlock, WriterPatchesTheBodyLengthBehindTheDescriptor)
{
    CRZStreamBuffer stream;
    CRZObjectWriter empty(&stream, RZDescriptor(kUi, 3, 1));
    EXPECT_EQ(empty.Close(), 0u);
    CRZObjectWriter ten(&stream, RZDescriptor(RZTag('c', 'i'), 1, 1));
    for (uint8_t i = 0; i < 10; ++i)
        ten.WriteU8(i);
    EXPECT_EQ(ten.Close(), 10u);
    EXPECT_EQ(ToHex(Payload(stream)),
        ToHex(FromHex("01 03 69 75 00 00 00 00"
                      "01 01 69 63 0A 00 00 00 00 01 02 03 04 05 06 07 08 09")));
}

TEST(ObjectBlock, CloseNeverPatchesAStreamThatLostItsBlock)
{
    CRZStreamBuffer stream;
    CRZObjectWriter writer(&stream, RZDescriptor(kUi, 1, 1));
    writer.WriteU32(5);
    stream.Reset(); // the next write starts a fresh block
    writer.WriteU32(0xAAAAAAAA);
    writer.WriteU32(0xBBBBBBBB);
    EXPECT_EQ(writer.Close(), 0u);
    EXPECT_EQ(ToHex(Payload(stream)), "aa aa aa aa bb bb bb bb");

    CRZStreamBuffer failing;
    CRZObjectWriter failed(&failing, RZDescriptor(kUi, 1, 1));
    {
        AllocationLimit limit(4096);
        std::vector<uint8_t> big(5000);
        failed.WriteBlob(big.data(), 5000);
    }
    EXPECT_EQ(failed.Close(), 0u);
    EXPECT_FALSE(failing.IsValid());
}

TEST(ObjectBlock, RefusedTagLeavesTheCursorOnTheDescriptor)
{
    Attached in(Frame("01 01 69 63 02 00 00 00 AA BB"));
    {
        CRZObjectReader reader(&in.stream, kUi);
        EXPECT_FALSE(reader.IsValid());
        EXPECT_EQ(reader.ReadU8(), 0); // nothing of a refused block is readable
    }
    EXPECT_EQ(in.stream.GetCursor(), 8u);
    Person person;
    EXPECT_EQ(person.Deserialize(in.stream), 0);
    EXPECT_EQ(in.stream.GetCursor(), 8u);

    Attached empty(Frame(""));
    EXPECT_FALSE(CRZObjectReader(&empty.stream, kUi).IsValid());
}

TEST(ObjectBlock, ShorterAndLongerBodiesAreReadUpToTheirEnd)
{
    // Person: s32 name, u64 serial, u32 status, byte kind. The first block stops after
    // the serial (13 bytes), the second carries three unknown trailing bytes (19), the
    // third is a version-3 block of the same tag.
    Attached in(Frame("01 01 69 75 0D 00 00 00  08 61 00 62 00  01 00 00 00 02 00 00 00"
                      "01 01 69 75 13 00 00 00  04 63 00  03 00 00 00 00 00 00 00  0B 00 00 00  07  EE EE EE"
                      "01 03 69 75 0E 00 00 00  00  00 00 00 00 00 00 00 00  0C 00 00 00  09"));
    Person first;
    first.m_status = 99;
    first.m_kind = 7;
    EXPECT_EQ(first.Deserialize(in.stream), 1);
    EXPECT_EQ(std::u16string(first.m_name), u"ab");
    EXPECT_EQ(first.m_serial, CRZSerial64(2, 1));
    EXPECT_EQ(first.m_status, 0u) << "a read past the body gives 0, though the payload goes on";
    EXPECT_EQ(first.m_kind, 0u);
    EXPECT_EQ(in.stream.GetCursor(), 8u + 8 + 13);

    Person second;
    EXPECT_EQ(second.Deserialize(in.stream), 1);
    EXPECT_EQ(std::u16string(second.m_name), u"c");
    EXPECT_EQ(second.m_status, 11u);
    EXPECT_EQ(second.m_kind, 7u);

    Person third;
    EXPECT_EQ(third.Deserialize(in.stream), 1) << "the version byte is never compared";
    EXPECT_EQ(third.m_status, 12u);
    EXPECT_EQ(third.GetVersion(), 1);
    EXPECT_EQ(in.stream.GetCursor(), in.stream.GetPayloadEnd());
}

TEST(ObjectBlock, ReadsStopAtTheBodyEndAndTheCloseSkipsToIt)
{
    // A u32 with three body bytes left gives 0 even though the payload goes on.
    Attached in(Frame("01 01 69 75 03 00 00 00 01 02 03 04 05 06 07"));
    {
        CRZObjectReader reader(&in.stream, kUi);
        ASSERT_TRUE(reader.IsValid());
        EXPECT_EQ(reader.ReadU32(), 0u);
        EXPECT_EQ(reader.Remaining(), 3u);
    }
    EXPECT_EQ(in.stream.GetCursor(), 8u + 8 + 3);

    // A string whose units pass the body end: text kept, cursor behind the count, and
    // the close still lands on the body end.
    Attached text(Frame("01 01 69 75 03 00 00 00 0C 61 00  62 00 63 00"));
    Person person;
    RZCopyWide(person.m_name, u"old");
    EXPECT_EQ(person.Deserialize(text.stream), 1);
    EXPECT_EQ(std::u16string(person.m_name), u"old");
    EXPECT_EQ(text.stream.GetCursor(), 8u + 8 + 3);

    // A stated body longer than the payload: reads stop at the payload end, and so does
    // the close.
    Attached cut(Frame("01 01 69 75 FF FF FF FF 04 61 00 01 00 00 00"));
    Person cutPerson;
    EXPECT_EQ(cutPerson.Deserialize(cut.stream), 1);
    EXPECT_EQ(std::u16string(cutPerson.m_name), u"a");
    EXPECT_EQ(cutPerson.m_serial.GetValue(), 0u);
    EXPECT_EQ(cut.stream.GetCursor(), cut.stream.GetPayloadEnd());
}

} // namespace
