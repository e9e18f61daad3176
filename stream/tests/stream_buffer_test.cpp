#include "stream/stream_buffer.h"
#include "stream/stream_reader.h"
#include "stream/stream_writer.h"
#include "stream/tests/stream_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace streamtest;
using zqtest::FromHex;
using zqtest::ToHex;

namespace {

TEST(StreamBuffer, NewStreamFinalizesAsTheEmptyFrame)
{
    CRZStreamBuffer stream;
    EXPECT_TRUE(stream.IsValid());
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    EXPECT_EQ(stream.GetCursor(), 8u);
    const uint8_t* frame = stream.Finalize();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(stream.GetTotalSize(), 12u);
    EXPECT_EQ(ToHex(frame, 12), ToHex(FromHex("34 CA 1F 00  00 00 00 00  9E 11 8A 00")));
}

// Each value's encoding, written by hand from the wire tables, and read back.
TEST(StreamBuffer, EncodingsRoundTripThroughTheirGoldenBytes)
{
    struct Case {
        const char* what;
        std::function<void(CRZStreamWriter&)> write;
        const char* hex;
        std::function<void(CRZStreamReader&)> check;
    };
    const char16_t* abc = u"abc";
    const uint8_t blob[] = { 0xDE, 0xAD };
    auto varint = [](uint32_t v, const char* hex) {
        return Case { hex, [v](CRZStreamWriter& w) { w.WriteVarUInt(v); }, hex,
            [v](CRZStreamReader& r) { EXPECT_EQ(r.ReadVarUInt(), v); } };
    };
    const Case cases[] = {
        varint(0, "00"),
        varint(0x3F, "FC"),
        varint(0x40, "01 01"),
        varint(0x3FFF, "FD FF"),
        varint(0x4000, "02 00 01 00"),
        varint(0x3FFFFFFF, "FE FF FF FF"),
        varint(0x40000000, "03 00 00 00 40"),
        varint(0xFFFFFFFF, "03 FF FF FF FF"),
        { "u8 u16 u32",
            [](CRZStreamWriter& w) {
                w.WriteU8(0xAB);
                w.WriteU16(0x1234);
                w.WriteU32(0x89ABCDEF);
            },
            "AB 34 12 EF CD AB 89",
            [](CRZStreamReader& r) {
                EXPECT_EQ(r.ReadU8(), 0xAB);
                EXPECT_EQ(r.ReadU16(), 0x1234);
                EXPECT_EQ(r.ReadU32(), 0x89ABCDEFu);
            } },
        { "u64 low half first", [](CRZStreamWriter& w) { w.WriteU64(0x11223344, 0x55667788); },
            "44 33 22 11 88 77 66 55", [](CRZStreamReader& r) { EXPECT_EQ(r.ReadU64(), 0x5566778811223344ull); } },
        { "string", [abc](CRZStreamWriter& w) { w.WriteWString(abc); }, "0C 61 00 62 00 63 00",
            [](CRZStreamReader& r) { EXPECT_EQ(std::u16string(r.ReadWString()), u"abc"); } },
        { "null and empty strings",
            [](CRZStreamWriter& w) {
                w.WriteWString(nullptr);
                w.WriteWString(u"");
            },
            "00 00",
            [](CRZStreamReader& r) {
                EXPECT_EQ(std::u16string(r.ReadWString()), u"");
                EXPECT_EQ(std::u16string(r.ReadWString()), u"");
            } },
        { "hangul string", [](CRZStreamWriter& w) { w.WriteWString(u"한"); }, "04 5C D5",
            [](CRZStreamReader& r) { EXPECT_EQ(std::u16string(r.ReadWString()), u"한"); } },
        { "blob, empty blob, null blob",
            [blob](CRZStreamWriter& w) {
                w.WriteBlob(blob, 2);
                w.WriteBlob(blob, 0);
                w.WriteBlob(nullptr, 5); // keeps the reader in step: a count of 0
                w.WriteU8(0x77);
            },
            "08 DE AD  00  00  77",
            [](CRZStreamReader& r) {
                uint8_t out[4] = {};
                EXPECT_EQ(r.ReadBlob(out, sizeof out), 2u);
                EXPECT_EQ(out[1], 0xAD);
                EXPECT_EQ(r.ReadBlob(out, sizeof out), 0u);
                EXPECT_EQ(r.ReadBlob(out, sizeof out), 0u);
                EXPECT_EQ(r.ReadU8(), 0x77);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRZStreamBuffer stream;
        CRZStreamWriter writer(&stream);
        c.write(writer);
        EXPECT_EQ(ToHex(Payload(stream)), ToHex(FromHex(c.hex)));
        stream.Rewind();
        CRZStreamReader reader(&stream);
        c.check(reader);
        EXPECT_EQ(stream.GetCursor(), stream.GetPayloadEnd()) << "every byte read";
    }
}

TEST(StreamBuffer, LongVarintIgnoresTheUpperBitsOfItsFirstByte)
{
    Attached in(Frame("FF 78 56 34 12  08"));
    CRZStreamReader reader(&in.stream);
    EXPECT_EQ(reader.ReadVarUInt(), 0x12345678u);
    EXPECT_EQ(reader.ReadVarUInt(), 2u);
}

TEST(StreamBuffer, ReadsThatDoNotFitLeaveTheCursorAndTheBuffer)
{
    // A u32 with three bytes left; varints whose rest is missing.
    const struct {
        const char* hex;
        bool u32;
    } shortReads[] = { { "01 02 03", true }, { "01", false }, { "02 00 00", false }, { "03 00 00 00", false } };
    for (const auto& c : shortReads) {
        Attached in(Frame(c.hex));
        CRZStreamReader reader(&in.stream);
        EXPECT_EQ(c.u32 ? reader.ReadU32() : reader.ReadVarUInt(), 0u) << c.hex;
        EXPECT_EQ(in.stream.GetCursor(), 8u) << c.hex;
    }

    // A 40-unit string into 32 units: 31 kept, all 40 skipped.
    std::u16string forty(40, u'x');
    forty[31] = u'y';
    CRZStreamBuffer stream;
    CRZStreamWriter writer(&stream);
    writer.WriteWString(forty.c_str());
    writer.WriteU8(0x5A);
    stream.Rewind();
    CRZStreamReader reader(&stream);
    char16_t buffer[32];
    reader.ReadWString(buffer, 32);
    EXPECT_EQ(std::u16string(buffer), forty.substr(0, 31));
    EXPECT_EQ(reader.ReadU8(), 0x5A);

    // A count announcing more units than remain: buffer kept, cursor right behind the count.
    Attached shortText(Frame("0C 61 00 62 00"));
    CRZStreamReader shortReader(&shortText.stream);
    char16_t kept[8] = u"old";
    shortReader.ReadWString(kept, 8);
    EXPECT_EQ(std::u16string(kept), u"old");
    EXPECT_EQ(shortText.stream.GetCursor(), 9u);
    shortText.stream.Rewind();
    EXPECT_EQ(shortReader.ReadWString(), nullptr);
    EXPECT_EQ(shortText.stream.GetCursor(), 9u);
}

TEST(StreamBuffer, NoReadCopiesMoreThanItsCapacity)
{
    Attached in(Frame("28 00 01 02 03 04 05 06 07 08 09  0C 61 00 62 00 63 00  0C 61 00 62 00 63 00  0C 01 02 03  AA"));
    CRZStreamReader reader(&in.stream);
    uint8_t blob[6] = { 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE };
    EXPECT_EQ(reader.ReadBlob(blob, 4), 4u); // 10-byte blob: 4 copied, 10 skipped
    EXPECT_EQ(ToHex(blob, 6), "00 01 02 03 ee ee");
    char16_t text[4] = u"zzz";
    reader.ReadWString(text, 0); // capacity 0 copies nothing, not even a terminator
    EXPECT_EQ(std::u16string(text), u"zzz");
    reader.ReadWString(text, 1);
    EXPECT_EQ(std::u16string(text), u"");
    EXPECT_EQ(reader.ReadBlob(blob, 0), 0u);
    EXPECT_EQ(blob[0], 0x00);
    EXPECT_EQ(reader.ReadU8(), 0xAA);
}

TEST(StreamBuffer, GrowsExactlyAtTheBoundaryAndKeepsItsBytes)
{
    CRZStreamBuffer stream;
    CRZStreamWriter writer(&stream);
    std::vector<uint8_t> bytes(4085);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    stream.Write(bytes.data(), 4084); // 8 + 4084 + 4 = 4096
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    writer.WriteU8(bytes[4084]);
    EXPECT_EQ(stream.GetCapacity(), 8192u);
    EXPECT_EQ(Payload(stream), bytes);

    // Writing after a rewind still grows the payload, and the end mark stays inside the block.
    CRZStreamBuffer rewound;
    rewound.Write(bytes.data(), 4084);
    rewound.Rewind();
    CRZStreamWriter(&rewound).WriteU64(1);
    EXPECT_EQ(rewound.GetPayloadLength(), 4092u);
    ASSERT_NE(rewound.Finalize(), nullptr);
    EXPECT_EQ(RZLoad32(rewound.GetData() + 8 + 4092), kRZStreamEndMark);
}

// Growth in place keeps the block sizes: every step asks for the next whole 4096 bytes,
// and the bytes written survive each step, past the size where the heap maps blocks
// of their own.
TEST(StreamBuffer, LongFramesGrowStepByStepAndKeepTheirBytes)
{
    static std::vector<size_t> asked;
    asked.clear();
    CRZStreamBuffer::SetAllocationHook([](size_t bytes) {
        asked.push_back(bytes);
        return true;
    });
    std::vector<uint8_t> bytes(600'000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + i / 4096);
    {
        CRZStreamBuffer stream;
        for (size_t at = 0; at < bytes.size(); at += 1000)
            ASSERT_EQ(stream.Write(bytes.data() + at, 1000), 1);
        CRZStreamBuffer::SetAllocationHook(nullptr);
        EXPECT_EQ(Payload(stream), bytes);
        EXPECT_EQ(stream.GetCapacity(), ((8u + 600'000 + 4) / 4096 + 1) * 4096);
    }
    ASSERT_FALSE(asked.empty());
    for (size_t i = 0; i < asked.size(); ++i)
        ASSERT_EQ(asked[i], 4096 * (i + 1)) << "allocation " << i;
}

TEST(StreamBuffer, FailedGrowthLeavesTheStreamInvalidUntilReset)
{
    CRZStreamBuffer stream;
    CRZStreamWriter writer(&stream);
    writer.WriteU32(1);
    {
        AllocationLimit limit(4096);
        std::vector<uint8_t> big(5000);
        writer.WriteBlob(big.data(), 5000);
        EXPECT_FALSE(stream.IsValid());
        EXPECT_TRUE(stream.HasFailed());
        // Every later write is ignored, small ones that would fit a fresh block included.
        writer.WriteVarUInt(1);
        writer.WriteU8(1);
        writer.WriteWString(u"x");
        EXPECT_FALSE(stream.IsValid());
        EXPECT_EQ(stream.GetData(), nullptr);
        EXPECT_EQ(stream.Finalize(), nullptr);
    }
    stream.Reset();
    writer.WriteU8(9);
    EXPECT_TRUE(stream.IsValid());
    EXPECT_EQ(ToHex(Payload(stream)), "09");

    AllocationLimit none(0);
    CRZStreamBuffer never;
    EXPECT_FALSE(never.IsValid());
    CRZStreamWriter(&never).WriteU32(5);
    EXPECT_EQ(never.Finalize(), nullptr);
}

TEST(StreamBuffer, AttachChecksMarksAndTheAvailableSize)
{
    const std::vector<uint8_t> good = Frame("01 02 03");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t available; // of bytes
        bool accepted;
    };
    std::vector<uint8_t> badStart = good, badEnd = good, huge = good;
    badStart[0] ^= 1;
    badEnd[good.size() - 1] ^= 1;
    RZStore32(huge.data() + 4, 0xFFFFFFF8); // 8 + length + 4 wraps in 32 bits
    const Case cases[] = {
        { "whole frame", good, good.size(), true },
        { "frame with bytes behind it", good, good.size(), true },
        { "stated length passes the bytes given", good, good.size() - 1, false },
        { "shorter than a frame header", good, 11, false },
        { "wrong start mark", badStart, good.size(), false },
        { "wrong end mark", badEnd, good.size(), false },
        { "length near 2^32", huge, huge.size(), false },
    };
    for (const Case& c : cases) {
        for (int borrow : { 0, 1 }) {
            SCOPED_TRACE(std::string(c.what) + (borrow ? " (borrowed)" : " (copied)"));
            // Exact-size heap copy so that a read past the given size is caught.
            std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.begin() + c.available);
            CRZStreamBuffer stream;
            EXPECT_EQ(stream.Attach(bytes.data(), bytes.size(), borrow), c.accepted ? 1 : 0);
            EXPECT_EQ(stream.IsValid(), c.accepted ? 1 : 0);
            if (!c.accepted) {
                EXPECT_EQ(stream.GetData(), nullptr);
                continue;
            }
            EXPECT_EQ(stream.IsBorrowed(), borrow);
            EXPECT_EQ(stream.GetData() == bytes.data(), borrow == 1);
            EXPECT_EQ(stream.GetCapacity(), borrow ? 0u : 15u);
            CRZStreamReader reader(&stream);
            EXPECT_EQ(reader.ReadU16(), 0x0201);
            EXPECT_EQ(reader.ReadU16(), 0); // the end mark is not data
        }
    }

    CRZStreamBuffer untouched;
    CRZStreamWriter(&untouched).WriteU8(4);
    EXPECT_EQ(untouched.Attach(nullptr, 100, 1), 0);
    EXPECT_TRUE(untouched.IsValid());
    EXPECT_EQ(ToHex(Payload(untouched)), "04");
}

TEST(StreamBuffer, WritingToABorrowedFrameStartsAnOwnedBlock)
{
    std::vector<uint8_t> frame = Frame("01 02 03 04");
    const std::vector<uint8_t> original = frame;
    {
        CRZStreamBuffer stream;
        ASSERT_TRUE(stream.Attach(frame.data(), frame.size(), 1));
        CRZStreamWriter(&stream).WriteU8(0x42);
        EXPECT_FALSE(stream.IsBorrowed());
        EXPECT_NE(stream.GetData(), frame.data());
        EXPECT_EQ(stream.GetCapacity(), 4096u);
        EXPECT_EQ(ToHex(Payload(stream)), "42");
    } // destroying the stream must not free the caller's frame (ASan would report it)
    EXPECT_EQ(frame, original);
}

TEST(StreamBuffer, AttachingItsOwnFrameCopiesItFirst)
{
    CRZStreamBuffer stream;
    CRZStreamWriter(&stream).WriteU16(0xBEEF);
    const uint8_t* frame = stream.Finalize();
    ASSERT_TRUE(stream.Attach(frame, stream.GetTotalSize(), 1));
    EXPECT_FALSE(stream.IsBorrowed());
    EXPECT_EQ(CRZStreamReader(&stream).ReadU16(), 0xBEEF);
}

} // namespace

namespace {

TEST(StreamBuffer, AnsiStringsTravelAsWideStrings)
{
    // "가" is B0 A1 in the default code page and U+AC00 on the wire.
    CRZStreamBuffer stream;
    CRZStreamWriter writer(&stream);
    writer.WriteAString("a\xB0\xA1");
    writer.WriteAString(nullptr);
    writer.WriteAString("\xB0\xA1\xB0\xA1z");
    writer.WriteAString("xyz");
    EXPECT_EQ(ToHex(Payload(stream)), ToHex(FromHex("08 61 00 00 AC  00  0C 00 AC 00 AC 7A 00  0C 78 00 79 00 7A 00")));
    stream.Rewind();
    CRZStreamReader reader(&stream);
    EXPECT_EQ(std::string(reader.ReadAString()), "a\xB0\xA1");
    EXPECT_EQ(std::string(reader.ReadAString()), "");
    char small[4] = "old";
    EXPECT_EQ(reader.ReadAString(small, 4), small);
    EXPECT_EQ(std::string(small), "\xB0\xA1") << "cut between characters, never inside one";
    EXPECT_EQ(reader.ReadAString(small, 0), small);
    EXPECT_EQ(std::string(small), "\xB0\xA1") << "capacity 0 copies nothing";

    Attached missing(Frame("0C 61 00"));
    char kept[4] = "old";
    EXPECT_EQ(CRZStreamReader(&missing.stream).ReadAString(kept, 4), nullptr);
    EXPECT_EQ(std::string(kept), "old");
}

} // namespace
