#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Typed-value packets: a writer appends bytes, words, dwords, 64-bit values,
// counted UTF-16 strings and byte blocks, packs them into a self-describing
// block (optionally checksummed, compressed and scrambled), and a reader
// unpacks such a block and reads the values back in the same order.

// The packed block's 16-byte header; every multi-byte field is big-endian.
struct PacketHeader {
    static constexpr uint8_t kMagic = 0x18;
    static constexpr size_t kSize = 16;
    static constexpr uint8_t kCompressed = 0x01;
    static constexpr uint8_t kScrambled = 0x02;
    static constexpr uint8_t kChecksummed = 0x04;
    // The 24-bit length field counts the 12 header bytes after it plus the stored payload.
    static constexpr uint32_t kMaxLength = 0xFFFFFF;
    static constexpr uint32_t kMaxStoredPayload = kMaxLength - 12;
    static constexpr uint32_t kMaxPayload = 0xFFFFFF; // the 24-bit uncompressed size field
    // Payloads up to this size are never compressed.
    static constexpr uint32_t kCompressThreshold = 1400;

    uint32_t length { 0 }; // L: bytes after the first four
    uint8_t flags { 0 };
    uint32_t uncompressedSize { 0 };
    uint32_t key { 0 };
    uint32_t checksum { 0 };

    // Reads a header from at least kSize bytes (or 4 when L is 0); false when the
    // magic is wrong or the bytes are too few.
    static bool Parse(const uint8_t* data, size_t available, PacketHeader& out);
};

// Adler-32 whose two sums start at 0 instead of 1, as packets and "ssi3" files store it.
uint32_t PacketAdler32(const uint8_t* data, size_t size);

class CSPacketWriter;

// Where a reserved value goes; Set fills it in later without stepping the check value.
class PacketPlaceholder {
public:
    PacketPlaceholder() = default;
    PacketPlaceholder(CSPacketWriter* writer, int width, uint32_t offset)
        : m_writer(writer)
        , m_width(width)
        , m_offset(offset)
    {
    }

    void Set(uint32_t value);

private:
    CSPacketWriter* m_writer { nullptr };
    int m_width { 0 }; // 0 byte, 1 word, 2 dword
    uint32_t m_offset { 0 };
};

class CSPacketReader;

class CSPacketWriter {
public:
    CSPacketWriter() = default;
    CSPacketWriter(const CSPacketWriter&) = default;
    explicit CSPacketWriter(const CSPacketReader& reader);
    CSPacketWriter& operator=(const CSPacketWriter&) = default;
    virtual ~CSPacketWriter() = default;

    void WriteByte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteDword(uint32_t value);
    void WriteInt64(uint64_t value);
    // A string longer than 65,535 units is cut: its count is one word.
    void WriteString(std::u16string_view text);
    void WriteString(const char16_t* text);
    // Cuts the text to 4095 units when bound <= 4096, else to 65,535.
    void WriteString(const char16_t* text, uint32_t bound);
    void WriteString(const std::u16string& text) { WriteString(std::u16string_view(text)); }
    void WriteBytes(const void* data, uint32_t length);

    PacketPlaceholder ReserveByte();
    PacketPlaceholder ReserveWord();
    PacketPlaceholder ReserveDword();

    // Builds the packed block unless a current one exists. Key 0 takes a key from the
    // tick count. Fails (0) on an invalid writer or a payload the 24-bit fields cannot hold.
    int Pack(bool checksum, bool compress, bool scramble, uint32_t key = 0);

    uint32_t GetPackedSize() const { return m_packed ? static_cast<uint32_t>(m_block.size()) : 0; }
    const uint8_t* GetPackedData() const { return m_packed ? m_block.data() : nullptr; }
    bool IsPacked() const { return m_packed; }
    uint32_t GetChecksum() const { return m_packed ? m_checksum : 0; }
    uint32_t GetCheckValue() const { return m_checkValue; }

    // False once a write could not grow the buffer (or would pass the largest
    // payload a block can hold); later writes are ignored and Pack fails.
    bool IsValid() const { return m_valid; }
    uint32_t GetSize() const { return m_size; }
    const uint8_t* GetData() const { return m_buffer.data(); }

    void Clear();

private:
    friend class PacketPlaceholder;

    uint8_t* Append(uint32_t n); // null when the writer is or becomes invalid
    PacketPlaceholder Reserve(int width);
    void Store(uint32_t offset, uint32_t value, int width);

    std::vector<uint8_t> m_buffer; // its size is the capacity
    uint32_t m_size { 0 };
    std::vector<uint8_t> m_block;
    bool m_packed { false };
    uint32_t m_checksum { 0 };
    uint32_t m_checkValue { 0 };
    bool m_valid { true };
};

class CSPacketReader {
public:
    CSPacketReader() = default;
    // Unpacks the block; the reader stays empty when it is malformed.
    CSPacketReader(const uint8_t* block, size_t available, uint32_t startValue = 0);
    // Reads one block from the file descriptor (through its own duplicate, which it closes).
    explicit CSPacketReader(int fd);
    explicit CSPacketReader(const CSPacketWriter& writer);
    CSPacketReader(const CSPacketReader&) = default;
    CSPacketReader& operator=(const CSPacketReader&) = default;
    virtual ~CSPacketReader() = default;

    // Unpacks the block of at most `available` bytes. 1 on success; 0 (consumed 0,
    // earlier contents kept) when the block is malformed, longer than available, fails
    // to uncompress or, being checksummed, does not match its checksum.
    int Unpack(const uint8_t* block, uint32_t* consumed, uint32_t startValue, size_t available);
    // Reads one block from the file descriptor's current position.
    int ReadFrom(int fd);

    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    uint64_t ReadInt64();
    // In: the destination's capacity in units (at least 1); out: the count stored, or 0
    // when the string is not there. The whole string is consumed even when it is cut.
    char16_t* ReadString(char16_t* dest, uint32_t* capacity);
    // At most capacity - 1 units (capacity up to 65,536), always terminated.
    char16_t* ReadString(char16_t* dest, uint32_t capacity);
    // Takes the whole string when present, else leaves `out` as it was.
    bool ReadString(std::u16string& out);
    // In: room at dest; out: bytes stored (0 when the block is not there). With a null
    // destination, returns a pointer into the reader's data.
    const uint8_t* ReadBytes(uint8_t* dest, uint32_t* length);

    uint32_t GetChecksum() const { return m_checksum; }
    uint32_t GetCheckValue() const { return m_checkValue; }
    bool IsAtEnd() const { return m_position == m_data.size(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t GetPosition() const { return m_position; }
    const uint8_t* GetData() const { return m_data.data(); }

private:
    friend class CSPacketWriter;

    // Decodes the body after the first four bytes (flags onwards) into `out`.
    static bool DecodeBody(const PacketHeader& header, const uint8_t* stored, uint32_t storedSize,
        std::vector<uint8_t>& out, uint32_t& checksum);
    bool Take(uint32_t n, const uint8_t*& at);

    std::vector<uint8_t> m_data;
    uint32_t m_position { 0 };
    uint32_t m_checksum { 0 };
    uint32_t m_checkValue { 0 };
    uint32_t m_storedCheck { 0 };
};

// Writes "ssi3", the block's Adler-32 and the packed block, through a temporary file
// that replaces the old one only when complete. 1 on success, else 0.
int SavePacketFile(std::u16string_view path, const CSPacketWriter& writer);
// 1 when the file was read, its check matched and its block unpacked into the reader.
int LoadPacketFile(std::u16string_view path, CSPacketReader& reader);
// The same check and unpacking for the file's bytes already in memory.
int UnpackPacketFile(const uint8_t* data, size_t size, CSPacketReader& reader);
