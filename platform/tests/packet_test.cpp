#include "platform/packet.h"

#include "testing/test_support.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using zqtest::FromHex;

std::vector<uint8_t> Block(const CSPacketWriter& writer)
{
    return std::vector<uint8_t>(writer.GetPackedData(), writer.GetPackedData() + writer.GetPackedSize());
}

std::vector<uint8_t> Payload(const CSPacketReader& reader)
{
    return std::vector<uint8_t>(reader.GetData(), reader.GetData() + reader.GetSize());
}

TEST(PacketGolden, EmptyBlock)
{
    CSPacketWriter writer;
    ASSERT_EQ(writer.Pack(false, false, false, 0x11223344), 1);
    EXPECT_EQ(Block(writer), FromHex("18 00000C | 00 | 000000 | 11223344 | 00000000"));

    CSPacketReader reader;
    uint32_t consumed = 99;
    ASSERT_EQ(reader.Unpack(writer.GetPackedData(), &consumed, 0, writer.GetPackedSize()), 1);
    EXPECT_EQ(consumed, 16u);
    EXPECT_TRUE(reader.IsAtEnd());
}

TEST(PacketGolden, ValuesAndChecksummedBlock)
{
    CSPacketWriter writer;
    writer.WriteByte(0xAB);
    writer.WriteWord(0x1234);
    writer.WriteDword(0x12345678);
    writer.WriteBytes("\x0a\x0b\x0c", 3);
    ASSERT_EQ(writer.Pack(true, true, false, 0x01020304), 1);
    // Adler-32 with both sums starting at 0 of the 14 payload bytes is 0x18130229.
    EXPECT_EQ(Block(writer),
        FromHex("18 00001A | 04 | 00000E | 01020304 | 18130229 |"
                "AB | 3412 | 78563412 | 03000000 0A0B0C"));
    EXPECT_EQ(writer.GetChecksum(), 0x18130229u);

    CSPacketWriter int64;
    int64.WriteInt64(0x0102030405060708ull);
    int64.WriteString(u"abc");
    ASSERT_EQ(int64.Pack(false, false, false, 1), 1);
    EXPECT_EQ(std::vector<uint8_t>(int64.GetPackedData() + 16, int64.GetPackedData() + int64.GetPackedSize()),
        FromHex("04030201 08070605 | 0300 6100 6200 6300"));
}

TEST(PacketGolden, AdlerStartsAtZero)
{
    EXPECT_EQ(PacketAdler32(reinterpret_cast<const uint8_t*>("abc"), 3), 0x024A0126u);
    EXPECT_EQ(PacketAdler32(nullptr, 0), 0u);
}

TEST(Packet, RoundTripsEveryFlagCombination)
{
    for (uint32_t size : { 1400u, 1401u }) {
        for (int flags = 0; flags < 8; ++flags) {
            SCOPED_TRACE(testing::Message() << "size " << size << " flags " << flags);
            const bool checksum = flags & 4, compress = flags & 1, scramble = flags & 2;
            CSPacketWriter writer;
            std::vector<uint8_t> zeros(size - 4); // with the length dword: exactly `size` bytes
            writer.WriteBytes(zeros.data(), static_cast<uint32_t>(zeros.size()));
            ASSERT_EQ(writer.GetSize(), size);
            ASSERT_EQ(writer.Pack(checksum, compress, scramble, 0), 1);
            const std::vector<uint8_t> block = Block(writer);
            const bool compressed = compress && size > 1400;
            EXPECT_EQ(block[4], (compressed ? 1 : 0) | (scramble ? 2 : 0) | (checksum ? 4 : 0));
            EXPECT_EQ(block.size() < size, compressed);
            EXPECT_NE(block[8] | block[9] | block[10] | block[11], 0) << "key 0 takes a key from the tick";

            CSPacketReader reader(block.data(), block.size());
            ASSERT_EQ(reader.GetSize(), size);
            EXPECT_EQ(reader.GetChecksum(), checksum ? PacketAdler32(writer.GetData(), size) : 0u);
            uint32_t length = size;
            std::vector<uint8_t> back(size);
            reader.ReadBytes(back.data(), &length);
            EXPECT_EQ(length, size - 4);
            back.resize(length);
            EXPECT_EQ(back, zeros);
            EXPECT_TRUE(reader.IsAtEnd());
            EXPECT_EQ(reader.GetCheckValue(), writer.GetCheckValue());
        }
    }
}

TEST(Packet, ScrambledBlockHidesPayloadAndKeepsTail)
{
    CSPacketWriter writer;
    writer.WriteBytes("secret!", 7); // 11 bytes: two whole words and three trailing bytes
    ASSERT_EQ(writer.Pack(false, false, true, 0xCAFEF00D), 1);
    const std::vector<uint8_t> block = Block(writer);
    EXPECT_NE(std::vector<uint8_t>(block.begin() + 16, block.begin() + 24),
        std::vector<uint8_t>(writer.GetData(), writer.GetData() + 8));
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 24, block.end()), FromHex("65 74 21")); // "et!"
    CSPacketReader reader(block.data(), block.size());
    EXPECT_EQ(Payload(reader), std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize()));
}

TEST(Packet, CheckValueAgreesAcrossTypesAndReserves)
{
    CSPacketWriter writer;
    PacketPlaceholder count = writer.ReserveWord();
    writer.WriteByte(1);
    writer.WriteString(u"");
    writer.WriteString(u"가나다");
    writer.WriteInt64(~0ull);
    writer.WriteBytes(nullptr, 0);
    PacketPlaceholder tail = writer.ReserveDword();
    PacketPlaceholder flag = writer.ReserveByte();
    const uint32_t before = writer.GetCheckValue();
    count.Set(0xBEEF);
    tail.Set(0xDEADBEEF);
    flag.Set(0x1FF); // only the low byte
    EXPECT_EQ(writer.GetCheckValue(), before) << "filling a placeholder steps nothing";

    CSPacketReader reader(writer);
    EXPECT_EQ(reader.GetCheckValue(), before) << "a reader from a writer starts at the writer's value";
    EXPECT_EQ(reader.ReadWord(), 0xBEEF);
    EXPECT_EQ(reader.ReadByte(), 1);
    std::u16string text = u"unchanged";
    EXPECT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, u"");
    EXPECT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, u"가나다");
    EXPECT_EQ(reader.ReadInt64(), ~0ull);
    uint32_t length = 10;
    EXPECT_NE(reader.ReadBytes(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(reader.ReadDword(), 0xDEADBEEF);
    EXPECT_EQ(reader.ReadByte(), 0xFF);
    EXPECT_TRUE(reader.IsAtEnd());
    // Unpacked from 0, reading everything in order ends at the writer's value.
    ASSERT_EQ(writer.Pack(false, false, false, 7), 1);
    CSPacketReader unpacked(writer.GetPackedData(), writer.GetPackedSize());
    unpacked.ReadWord();
    unpacked.ReadByte();
    unpacked.ReadString(text);
    unpacked.ReadString(text);
    unpacked.ReadInt64();
    unpacked.ReadBytes(nullptr, &length);
    unpacked.ReadDword();
    unpacked.ReadByte();
    EXPECT_EQ(unpacked.GetCheckValue(), writer.GetCheckValue());
    EXPECT_NE(writer.GetCheckValue(), 0u);
}

TEST(Packet, ShortReadsReturnZeroAndConsumeNothing)
{
    CSPacketWriter writer;
    writer.WriteByte(7);
    writer.WriteWord(9);
    CSPacketReader reader(writer);
    EXPECT_EQ(reader.ReadByte(), 7);
    const uint32_t check = reader.GetCheckValue();
    EXPECT_EQ(reader.ReadDword(), 0u);
    EXPECT_EQ(reader.ReadInt64(), 0u);
    EXPECT_EQ(reader.GetPosition(), 1u);
    EXPECT_EQ(reader.GetCheckValue(), check);
    EXPECT_EQ(reader.ReadByte(), 9);
    EXPECT_EQ(reader.ReadByte(), 0);
    EXPECT_TRUE(reader.IsAtEnd());

    CSPacketReader empty;
    EXPECT_EQ(empty.ReadWord(), 0);
    std::u16string text = u"kept";
    EXPECT_FALSE(empty.ReadString(text));
    EXPECT_EQ(text, u"kept");
}

TEST(Packet, ReadStringCutsToCapacityAndConsumesTheWhole)
{
    CSPacketWriter writer;
    writer.WriteString(u"abcde");
    writer.WriteString(u"xy");
    writer.WriteWord(50); // a count with only 2 bytes after it
    writer.WriteWord(0x4142);

    CSPacketReader reader(writer);
    char16_t buffer[8] = { u'?', u'?', u'?', u'?', u'?' };
    uint32_t capacity = 4;
    reader.ReadString(buffer, &capacity);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(capacity, 4u) << "a cut string leaves the capacity";
    capacity = 8;
    reader.ReadString(buffer, &capacity);
    EXPECT_EQ(std::u16string(buffer), u"xy");
    EXPECT_EQ(capacity, 2u);
    capacity = 8;
    reader.ReadString(buffer, &capacity);
    EXPECT_EQ(capacity, 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(reader.ReadWord(), 0x4142) << "a missing string consumes only its count";

    CSPacketWriter longText;
    longText.WriteString(std::u16string(70000, u'x'));
    longText.WriteString(std::u16string(5000, u'y').c_str(), 4096);
    longText.WriteString(std::u16string(5000, u'z').c_str(), 4097);
    CSPacketReader longReader(longText);
    std::u16string text;
    longReader.ReadString(text);
    EXPECT_EQ(text.size(), 65535u);
    longReader.ReadString(text);
    EXPECT_EQ(text.size(), 4095u);
    std::vector<char16_t> bounded(6);
    longReader.ReadString(bounded.data(), 6u);
    EXPECT_EQ(std::u16string(bounded.data()), u"zzzzz");
    EXPECT_TRUE(longReader.IsAtEnd());
}

TEST(Packet, ReadBytesIntoBufferOrInPlace)
{
    CSPacketWriter writer;
    writer.WriteBytes("hello", 5);
    writer.WriteBytes("hi", 2);
    writer.WriteDword(1000); // a length with nothing after it
    CSPacketReader reader(writer);
    uint8_t buffer[3] = {};
    uint32_t length = 3;
    EXPECT_EQ(reader.ReadBytes(buffer, &length), buffer);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::string(buffer, buffer + 3), "hel");
    length = 100;
    const uint8_t* inPlace = reader.ReadBytes(nullptr, &length);
    ASSERT_EQ(length, 2u);
    EXPECT_EQ(std::string(inPlace, inPlace + 2), "hi");
    length = 100;
    EXPECT_EQ(reader.ReadBytes(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(reader.IsAtEnd());
}

TEST(Packet, WritingAfterPackDropsTheBlock)
{
    CSPacketWriter writer;
    writer.WriteByte(1);
    ASSERT_EQ(writer.Pack(true, false, false, 5), 1);
    EXPECT_TRUE(writer.IsPacked());
    EXPECT_NE(writer.GetChecksum(), 0u);
    writer.WriteByte(2);
    EXPECT_FALSE(writer.IsPacked());
    EXPECT_EQ(writer.GetPackedData(), nullptr);
    EXPECT_EQ(writer.GetPackedSize(), 0u);
    EXPECT_EQ(writer.GetChecksum(), 0u);
    ASSERT_EQ(writer.Pack(false, false, false, 5), 1);
    EXPECT_EQ(writer.GetPackedSize(), 18u);
}

TEST(Packet, UnpackRefusesMalformedBlocksAndKeepsContents)
{
    CSPacketWriter good;
    good.WriteDword(42);
    ASSERT_EQ(good.Pack(true, false, false, 3), 1);
    const std::vector<uint8_t> block = Block(good);

    std::vector<uint8_t> badSum = block;
    badSum[16] ^= 1;
    std::vector<uint8_t> noSum = badSum;
    noSum[4] = 0; // the same bytes without the checksum flag are taken as they are

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t available;
    } cases[] = {
        { "wrong magic", FromHex("19 00000C 00 000000 00000000 00000000"), 16 },
        { "length below 12", FromHex("18 00000B 00 000000 00000000 000000"), 15 },
        { "longer than available", block, block.size() - 1 },
        { "available too small for the prefix", block, 3 },
        { "compressed with size 0", FromHex("18 00000E 01 000000 00000000 00000000 7801"), 18 },
        { "zlib error", FromHex("18 000010 01 000004 00000000 00000000 deadbeef"), 20 },
        { "checksum mismatch", badSum, badSum.size() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSPacketReader reader(block.data(), block.size());
        uint32_t consumed = 77;
        EXPECT_EQ(reader.Unpack(c.bytes.data(), &consumed, 0, c.available), 0);
        EXPECT_EQ(consumed, 0u);
        EXPECT_EQ(reader.ReadDword(), 42u) << "the earlier contents stay";
    }
    CSPacketReader reader;
    EXPECT_EQ(reader.Unpack(nullptr, nullptr, 0, 100), 0);
    EXPECT_EQ(reader.Unpack(noSum.data(), nullptr, 0, noSum.size()), 1);
    EXPECT_EQ(reader.ReadDword(), 43u);
}

TEST(Packet, UnpackLeavesTheCallersBytesAlone)
{
    CSPacketWriter writer;
    for (int i = 0; i < 2000; ++i)
        writer.WriteWord(static_cast<uint16_t>(i % 7));
    ASSERT_EQ(writer.Pack(true, true, true, 0x5EED), 1);
    ASSERT_EQ(writer.GetPackedData()[4], 7);
    const std::vector<uint8_t> original = Block(writer);
    std::vector<uint8_t> block = original;
    block.resize(block.size() + 5, 0xEE); // a following block's bytes
    CSPacketReader reader;
    uint32_t consumed = 0;
    ASSERT_EQ(reader.Unpack(block.data(), &consumed, 0, block.size()), 1);
    EXPECT_EQ(consumed, original.size());
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + consumed), original);
    EXPECT_EQ(reader.GetSize(), 4000u);
    // Unpacking the same bytes again still works.
    ASSERT_EQ(reader.Unpack(block.data(), nullptr, 0, consumed), 1);
}

TEST(Packet, PayloadLimitsOfTheTwentyFourBitFields)
{
    // One byte more than an uncompressed block can hold.
    const std::vector<uint8_t> zeros(PacketHeader::kMaxStoredPayload + 1 - 4);
    CSPacketWriter writer;
    writer.WriteBytes(zeros.data(), static_cast<uint32_t>(zeros.size()));
    ASSERT_EQ(writer.GetSize(), PacketHeader::kMaxStoredPayload + 1);
    EXPECT_EQ(writer.Pack(false, false, false, 1), 0);
    EXPECT_FALSE(writer.IsPacked());
    ASSERT_EQ(writer.Pack(false, true, false, 1), 1) << "compressed, it fits";
    CSPacketReader reader(writer.GetPackedData(), writer.GetPackedSize());
    EXPECT_EQ(reader.GetSize(), writer.GetSize());

    // The uncompressed size field cannot pass 24 bits: the writer refuses to grow past it.
    writer.WriteBytes(zeros.data(), 20);
    EXPECT_FALSE(writer.IsValid());
    const uint32_t size = writer.GetSize();
    writer.WriteByte(1);
    EXPECT_EQ(writer.GetSize(), size) << "an invalid writer ignores writes";
    EXPECT_EQ(writer.Pack(false, true, false, 1), 0);
    writer.Clear();
    EXPECT_TRUE(writer.IsValid());
    writer.WriteBytes(nullptr, 0xFFFFFFFF);
    EXPECT_TRUE(writer.IsValid()) << "null data writes an empty block";
    writer.WriteBytes(zeros.data(), 0xFFFFFFF0);
    EXPECT_FALSE(writer.IsValid());
}

class PacketFile : public testing::Test {
protected:
    zqtest::TempHome m_home;
    std::filesystem::path m_path { m_home.Path() / "Config.cfg" };
};

TEST_F(PacketFile, GoldenFileAndRoundTrip)
{
    CSPacketWriter empty;
    ASSERT_EQ(empty.Pack(false, false, false, 0x11223344), 1);
    ASSERT_EQ(SavePacketFile(m_path.u16string(), empty), 1);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(m_path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Adler-32 (sums from 0) of the 16-byte block is 0x061800ce, stored little-endian.
    EXPECT_EQ(bytes, FromHex("73736933 | ce001806 | 18 00000C 00 000000 11223344 00000000"));

    CSPacketWriter writer;
    writer.WriteString(u"옵션");
    writer.WriteDword(31);
    ASSERT_EQ(writer.Pack(true, true, true, 0), 1);
    ASSERT_EQ(SavePacketFile(m_path.u16string(), writer), 1);
    CSPacketReader reader;
    ASSERT_EQ(LoadPacketFile(m_path.u16string(), reader), 1);
    std::u16string text;
    EXPECT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, u"옵션");
    EXPECT_EQ(reader.ReadDword(), 31u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_home.Path()), {}), 1)
        << "no temporary file is left behind";
}

TEST_F(PacketFile, AnyChangedByteIsRefused)
{
    CSPacketWriter writer;
    writer.WriteString(u"abc");
    writer.WriteInt64(12345);
    ASSERT_EQ(writer.Pack(false, false, false, 9), 1); // no block checksum: only the file's guards it
    ASSERT_EQ(SavePacketFile(m_path.u16string(), writer), 1);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(m_path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    CSPacketReader reader;
    ASSERT_EQ(UnpackPacketFile(bytes.data(), bytes.size(), reader), 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<uint8_t> changed = bytes;
        changed[i] ^= 0x20;
        EXPECT_EQ(UnpackPacketFile(changed.data(), changed.size(), reader), 0) << "byte " << i;
    }
    EXPECT_EQ(UnpackPacketFile(bytes.data(), 7, reader), 0);

    bytes[20] ^= 1;
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_EQ(LoadPacketFile(m_path.u16string(), reader), 0);
    EXPECT_EQ(LoadPacketFile((m_home.Path() / "missing.cfg").u16string(), reader), 0);
    const auto pipe = m_home.Path() / "pipe.cfg";
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(pipe, [&] { EXPECT_EQ(LoadPacketFile(pipe.u16string(), reader), 0); }));
}

TEST_F(PacketFile, FailedSavesKeepTheOldFile)
{
    CSPacketWriter writer;
    writer.WriteByte(1);
    ASSERT_EQ(writer.Pack(false, false, false, 1), 1);
    ASSERT_EQ(SavePacketFile(m_path.u16string(), writer), 1);

    CSPacketWriter unpacked;
    unpacked.WriteByte(2);
    EXPECT_EQ(SavePacketFile(m_path.u16string(), unpacked), 0);
    EXPECT_EQ(SavePacketFile((m_home.Path() / "no/such/folder/Config.cfg").u16string(), writer), 0);
    CSPacketReader reader;
    ASSERT_EQ(LoadPacketFile(m_path.u16string(), reader), 1);
    EXPECT_EQ(reader.ReadByte(), 1);
}

TEST_F(PacketFile, ReaderTakesConsecutiveBlocksFromADescriptor)
{
    CSPacketWriter first, second;
    first.WriteWord(1);
    second.WriteWord(2);
    ASSERT_EQ(first.Pack(false, false, true, 4), 1);
    ASSERT_EQ(second.Pack(false, false, false, 4), 1);
    {
        std::ofstream out(m_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(first.GetPackedData()), first.GetPackedSize());
        out.write(reinterpret_cast<const char*>(second.GetPackedData()), second.GetPackedSize());
        out.write("\x18\x00", 2); // a truncated third block
    }
    int fd = ::open(m_path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    CSPacketReader a(fd);
    CSPacketReader b(fd);
    CSPacketReader c(fd);
    ::close(fd);
    EXPECT_EQ(a.ReadWord(), 1);
    EXPECT_EQ(a.GetChecksum(), PacketAdler32(a.GetData(), 2)) << "always computed for a file's block";
    EXPECT_EQ(b.ReadWord(), 2);
    EXPECT_EQ(c.GetSize(), 0u);
    EXPECT_EQ(CSPacketReader(-1).GetSize(), 0u);
}

} // namespace
