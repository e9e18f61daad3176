#include "platform/packet.h"

#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/text/encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <zlib.h>

namespace {

// The running check value: each typed value steps it by a rule of its type; strings and
// byte blocks also mix in their element count. Only agreement between writer and
// reader matters.
enum class CheckKind { Byte, Word, Dword, Int64, String, Bytes };

uint32_t Step(uint32_t value, CheckKind kind, uint32_t count = 0)
{
    static constexpr uint32_t kSalt[] = { 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19 };
    value = (value << 5 | value >> 27) ^ kSalt[static_cast<int>(kind)];
    return value + count * 0x9E3779B1u;
}

// Scrambling XORs each whole 32-bit word of the stored payload with a keyed sequence;
// applying it twice gives the original back.
void Scramble(uint8_t* data, size_t size, uint32_t key)
{
    static constexpr uint32_t kTable[16] = {
        0x7A3C91E5,
        0x0F4B2D86,
        0xC2915E37,
        0x58E6A0D4,
        0x93D7146B,
        0x2E8F5C02,
        0xB4613F9A,
        0x6D0C8B71,
        0x1B95E4C8,
        0xE7283A5F,
        0x4C5AD613,
        0xA1F6720E,
        0x35B8C9D6,
        0xD80E4B27,
        0x6F73A5B0,
        0x8922F16C,
    };
    uint32_t state = key;
    for (size_t i = 0; i < size / 4; ++i) {
        state = state * 1664525u + kTable[i & 15];
        for (int b = 0; b < 4; ++b)
            data[i * 4 + b] ^= static_cast<uint8_t>(state >> (8 * b));
    }
}

uint32_t TickKey()
{
    uint32_t key = os::TickCount() * 2654435761u ^ 0x5A17C3E1u;
    return key ? key : 1;
}

void PutBE(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        at[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

uint32_t GetBE(const uint8_t* at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[i];
    return value;
}

void PutLE(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLE(const uint8_t* at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

bool ReadExactly(int fd, uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

constexpr char kFileMagic[4] = { 's', 's', 'i', '3' };

} // namespace

uint32_t PacketAdler32(const uint8_t* data, size_t size)
{
    uLong sum = 0;
    while (size > 0) {
        uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        sum = adler32(sum, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(sum);
}

bool PacketHeader::Parse(const uint8_t* data, size_t available, PacketHeader& out)
{
    if (!data || available < 4 || data[0] != kMagic)
        return false;
    PacketHeader header;
    header.length = GetBE(data + 1, 3);
    if (header.length != 0) {
        if (header.length < 12 || available < kSize)
            return false;
        header.flags = data[4];
        header.uncompressedSize = GetBE(data + 5, 3);
        header.key = GetBE(data + 8, 4);
        header.checksum = GetBE(data + 12, 4);
    }
    out = header;
    return true;
}

// ---------------------------------------------------------------- writer

void PacketPlaceholder::Set(uint32_t value)
{
    if (m_writer)
        m_writer->Store(m_offset, value, m_width);
}

CSPacketWriter::CSPacketWriter(const CSPacketReader& reader)
    : m_checkValue(reader.m_checkValue)
{
    if (uint8_t* at = Append(static_cast<uint32_t>(reader.m_data.size())))
        std::copy(reader.m_data.begin(), reader.m_data.end(), at);
}

uint8_t* CSPacketWriter::Append(uint32_t n)
{
    if (!m_valid)
        return nullptr;
    m_packed = false;
    if (n > PacketHeader::kMaxPayload - m_size) {
        // No block could ever hold it; refuse rather than write what cannot be packed.
        m_valid = false;
        return nullptr;
    }
    uint32_t newSize = m_size + n;
    if (m_buffer.size() < newSize) {
        // Whole kilobytes, and at least double (up to the largest payload): a packet
        // written value by value grows in amortised constant time.
        const size_t wanted = std::max<size_t>((newSize / 1024) * 1024 + 1024, 2 * m_buffer.size());
        size_t capacity = std::max<size_t>(newSize, std::min<size_t>(wanted, PacketHeader::kMaxPayload));
        try {
            std::vector<uint8_t> grown;
            grown.reserve(capacity);
            grown.assign(m_buffer.begin(), m_buffer.begin() + m_size);
            grown.resize(capacity);
            m_buffer.swap(grown);
        } catch (const std::bad_alloc&) {
            m_valid = false;
            return nullptr;
        }
    }
    uint8_t* at = m_buffer.data() + m_size;
    m_size = newSize;
    return at;
}

void CSPacketWriter::Store(uint32_t offset, uint32_t value, int width)
{
    const int bytes = 1 << width;
    if (!m_valid || offset > m_size || m_size - offset < static_cast<uint32_t>(bytes))
        return;
    PutLE(m_buffer.data() + offset, value, bytes);
    m_packed = false;
}

void CSPacketWriter::WriteByte(uint8_t value)
{
    if (uint8_t* at = Append(1)) {
        *at = value;
        m_checkValue = Step(m_checkValue, CheckKind::Byte);
    }
}

void CSPacketWriter::WriteWord(uint16_t value)
{
    if (uint8_t* at = Append(2)) {
        PutLE(at, value, 2);
        m_checkValue = Step(m_checkValue, CheckKind::Word);
    }
}

void CSPacketWriter::WriteDword(uint32_t value)
{
    if (uint8_t* at = Append(4)) {
        PutLE(at, value, 4);
        m_checkValue = Step(m_checkValue, CheckKind::Dword);
    }
}

void CSPacketWriter::WriteInt64(uint64_t value)
{
    // High half first, each half little-endian.
    if (uint8_t* at = Append(8)) {
        PutLE(at, static_cast<uint32_t>(value >> 32), 4);
        PutLE(at + 4, static_cast<uint32_t>(value), 4);
        m_checkValue = Step(m_checkValue, CheckKind::Int64);
    }
}

void CSPacketWriter::WriteString(std::u16string_view text)
{
    uint32_t count = static_cast<uint32_t>(std::min<size_t>(text.size(), 0xFFFF));
    if (uint8_t* at = Append(2 + count * 2)) {
        PutLE(at, count, 2);
        for (uint32_t i = 0; i < count; ++i)
            PutLE(at + 2 + i * 2, text[i], 2);
        m_checkValue = Step(Step(m_checkValue, CheckKind::Word), CheckKind::String, count);
    }
}

void CSPacketWriter::WriteString(const char16_t* text)
{
    WriteString(text ? std::u16string_view(text) : std::u16string_view());
}

void CSPacketWriter::WriteString(const char16_t* text, uint32_t bound)
{
    std::u16string_view view = text ? std::u16string_view(text) : std::u16string_view();
    WriteString(view.substr(0, bound <= 4096 ? 4095 : 0xFFFF));
}

void CSPacketWriter::WriteBytes(const void* data, uint32_t length)
{
    if (!data)
        length = 0;
    if (length > PacketHeader::kMaxPayload) {
        m_packed = false;
        m_valid = false;
        return;
    }
    if (uint8_t* at = Append(4 + length)) {
        PutLE(at, length, 4);
        if (length)
            std::memcpy(at + 4, data, length);
        m_checkValue = Step(Step(m_checkValue, CheckKind::Dword), CheckKind::Bytes, length);
    }
}

PacketPlaceholder CSPacketWriter::Reserve(int width)
{
    static constexpr CheckKind kKinds[] = { CheckKind::Byte, CheckKind::Word, CheckKind::Dword };
    const uint32_t bytes = 1u << width;
    const uint32_t offset = m_size;
    uint8_t* at = Append(bytes);
    if (!at)
        return {};
    std::memset(at, 0, bytes);
    m_checkValue = Step(m_checkValue, kKinds[width]);
    return PacketPlaceholder(this, width, offset);
}

PacketPlaceholder CSPacketWriter::ReserveByte()
{
    return Reserve(0);
}

PacketPlaceholder CSPacketWriter::ReserveWord()
{
    return Reserve(1);
}

PacketPlaceholder CSPacketWriter::ReserveDword()
{
    return Reserve(2);
}

int CSPacketWriter::Pack(bool checksum, bool compress, bool scramble, uint32_t key)
{
    if (m_packed)
        return 1;
    if (!m_valid)
        return 0;
    const uint32_t n = m_size;
    const uint32_t sum = checksum && n ? PacketAdler32(m_buffer.data(), n) : 0;
    if (key == 0)
        key = TickKey();
    m_block.clear();

    std::vector<uint8_t> compressed;
    bool useCompressed = false;
    if (compress && n > PacketHeader::kCompressThreshold) {
        uLongf length = n + (n + 12) / 256 + 12;
        compressed.resize(length);
        if (compress2(compressed.data(), &length, m_buffer.data(), n, 5) == Z_OK && length + 4 < n) {
            compressed.resize(length);
            useCompressed = true;
        }
    }
    const uint8_t* stored = useCompressed ? compressed.data() : m_buffer.data();
    const uint32_t storedSize = useCompressed ? static_cast<uint32_t>(compressed.size()) : n;
    if (storedSize > PacketHeader::kMaxStoredPayload)
        return 0; // the 24-bit length could not describe it

    m_block.resize(PacketHeader::kSize + storedSize);
    uint8_t* block = m_block.data();
    block[0] = PacketHeader::kMagic;
    PutBE(block + 1, storedSize + 12, 3);
    block[4] = static_cast<uint8_t>((useCompressed ? PacketHeader::kCompressed : 0)
        | (scramble ? PacketHeader::kScrambled : 0) | (checksum ? PacketHeader::kChecksummed : 0));
    PutBE(block + 5, n, 3);
    PutBE(block + 8, key, 4);
    PutBE(block + 12, sum, 4);
    if (storedSize)
        std::memcpy(block + PacketHeader::kSize, stored, storedSize);
    if (scramble)
        Scramble(block + PacketHeader::kSize, storedSize, key);
    m_checksum = sum;
    m_packed = true;
    return 1;
}

void CSPacketWriter::Clear()
{
    std::vector<uint8_t>().swap(m_buffer);
    std::vector<uint8_t>().swap(m_block);
    m_size = 0;
    m_packed = false;
    m_checksum = 0;
    m_checkValue = 0;
    m_valid = true;
}

// ---------------------------------------------------------------- reader

CSPacketReader::CSPacketReader(const uint8_t* block, size_t available, uint32_t startValue)
{
    Unpack(block, nullptr, startValue, available);
}

CSPacketReader::CSPacketReader(int fd)
{
    ReadFrom(fd);
}

CSPacketReader::CSPacketReader(const CSPacketWriter& writer)
    : m_data(writer.GetData(), writer.GetData() + writer.GetSize())
    , m_checksum(writer.GetChecksum())
    , m_checkValue(writer.GetCheckValue())
{
}

bool CSPacketReader::DecodeBody(const PacketHeader& header, const uint8_t* stored, uint32_t storedSize,
    std::vector<uint8_t>& out, uint32_t& checksum)
{
    // Work on a copy: the caller's block is never changed.
    std::vector<uint8_t> body(stored, stored + storedSize);
    if (header.flags & PacketHeader::kScrambled)
        Scramble(body.data(), body.size(), header.key);
    if (header.flags & PacketHeader::kCompressed) {
        // Deflate gives at most 1032 bytes per stored byte; a larger claim is not worth
        // the allocation it would cost.
        if (header.uncompressedSize == 0 || header.uncompressedSize / 1032 > storedSize)
            return false;
        out.resize(header.uncompressedSize);
        uLongf produced = header.uncompressedSize;
        if (uncompress(out.data(), &produced, body.data(), storedSize) != Z_OK)
            return false;
        out.resize(produced);
    } else {
        out = std::move(body);
    }
    checksum = PacketAdler32(out.data(), out.size());
    // Blocks we write always carry a matching checksum when they carry one at all.
    return !(header.flags & PacketHeader::kChecksummed) || checksum == header.checksum;
}

int CSPacketReader::Unpack(const uint8_t* block, uint32_t* consumed, uint32_t startValue, size_t available)
{
    if (consumed)
        *consumed = 0;
    PacketHeader header;
    if (!PacketHeader::Parse(block, available, header) || available - 4 < header.length)
        return 0;
    std::vector<uint8_t> data;
    uint32_t checksum = 0;
    if (header.length != 0) {
        if (!DecodeBody(header, block + PacketHeader::kSize, header.length - 12, data, checksum))
            return 0;
        if (!(header.flags & PacketHeader::kChecksummed))
            checksum = 0;
    }
    m_data = std::move(data);
    m_position = 0;
    m_checksum = checksum;
    m_checkValue = startValue;
    m_storedCheck = header.checksum;
    if (consumed)
        *consumed = header.length + 4;
    return 1;
}

int CSPacketReader::ReadFrom(int fd)
{
    if (fd < 0)
        return 0;
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return 0;
    std::vector<uint8_t> block(4);
    bool ok = ReadExactly(own, block.data(), 4) && block[0] == PacketHeader::kMagic;
    // Grow with what arrives rather than trusting the length up front.
    for (uint32_t left = ok ? GetBE(block.data() + 1, 3) : 0; ok && left > 0;) {
        const uint32_t chunk = std::min<uint32_t>(left, 1u << 16);
        block.resize(block.size() + chunk);
        ok = ReadExactly(own, block.data() + block.size() - chunk, chunk);
        left -= chunk;
    }
    ::close(own);
    if (!ok || !Unpack(block.data(), nullptr, 0, block.size()))
        return 0;
    m_checksum = PacketAdler32(m_data.data(), m_data.size());
    return 1;
}

bool CSPacketReader::Take(uint32_t n, const uint8_t*& at)
{
    if (m_data.size() - m_position < n)
        return false;
    at = m_data.data() + m_position;
    m_position += n;
    return true;
}

uint8_t CSPacketReader::ReadByte()
{
    const uint8_t* at;
    if (!Take(1, at))
        return 0;
    m_checkValue = Step(m_checkValue, CheckKind::Byte);
    return *at;
}

uint16_t CSPacketReader::ReadWord()
{
    const uint8_t* at;
    if (!Take(2, at))
        return 0;
    m_checkValue = Step(m_checkValue, CheckKind::Word);
    return static_cast<uint16_t>(GetLE(at, 2));
}

uint32_t CSPacketReader::ReadDword()
{
    const uint8_t* at;
    if (!Take(4, at))
        return 0;
    m_checkValue = Step(m_checkValue, CheckKind::Dword);
    return GetLE(at, 4);
}

uint64_t CSPacketReader::ReadInt64()
{
    const uint8_t* at;
    if (!Take(8, at))
        return 0;
    m_checkValue = Step(m_checkValue, CheckKind::Int64);
    return uint64_t(GetLE(at, 4)) << 32 | GetLE(at + 4, 4);
}

char16_t* CSPacketReader::ReadString(char16_t* dest, uint32_t* capacity)
{
    const uint8_t* at;
    uint32_t count = 0;
    bool present = m_data.size() - m_position >= 2;
    if (present) {
        count = ReadWord();
        present = Take(count * 2, at);
    }
    if (!present) {
        if (dest && *capacity)
            dest[0] = 0;
        *capacity = 0;
        return dest;
    }
    m_checkValue = Step(m_checkValue, CheckKind::String, count);
    if (!dest || *capacity == 0)
        return dest;
    uint32_t stored = count < *capacity ? count : *capacity - 1;
    for (uint32_t i = 0; i < stored; ++i)
        dest[i] = static_cast<char16_t>(GetLE(at + i * 2, 2));
    dest[stored] = 0;
    if (count < *capacity)
        *capacity = count;
    return dest;
}

char16_t* CSPacketReader::ReadString(char16_t* dest, uint32_t capacity)
{
    uint32_t room = std::min<uint32_t>(capacity, 65536);
    ReadString(dest, &room);
    return dest;
}

bool CSPacketReader::ReadString(std::u16string& out)
{
    const uint8_t* at;
    if (m_data.size() - m_position < 2)
        return false;
    uint32_t count = ReadWord();
    if (!Take(count * 2, at))
        return false;
    m_checkValue = Step(m_checkValue, CheckKind::String, count);
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<char16_t>(GetLE(at + i * 2, 2));
    return true;
}

const uint8_t* CSPacketReader::ReadBytes(uint8_t* dest, uint32_t* length)
{
    const uint8_t* at;
    uint32_t n = 0;
    bool present = m_data.size() - m_position >= 4;
    if (present) {
        n = ReadDword();
        present = Take(n, at);
    }
    if (!present) {
        *length = 0;
        return dest;
    }
    m_checkValue = Step(m_checkValue, CheckKind::Bytes, n);
    if (n < *length)
        *length = n;
    if (!dest)
        return at;
    if (*length)
        std::memcpy(dest, at, *length);
    return dest;
}

// ---------------------------------------------------------------- "ssi3" files

int SavePacketFile(std::u16string_view path, const CSPacketWriter& writer)
{
    if (!writer.IsPacked())
        return 0;
    const uint32_t size = writer.GetPackedSize();
    std::vector<uint8_t> file(8 + size_t(size));
    std::memcpy(file.data(), kFileMagic, 4);
    PutLE(file.data() + 4, PacketAdler32(writer.GetPackedData(), size), 4);
    std::memcpy(file.data() + 8, writer.GetPackedData(), size);
    return os::WriteFileAtomically(os::Utf16ToUtf8(path), file.data(), file.size()) ? 1 : 0;
}

int UnpackPacketFile(const uint8_t* data, size_t size, CSPacketReader& reader)
{
    if (!data || size < 8 || std::memcmp(data, kFileMagic, 4) != 0)
        return 0;
    if (PacketAdler32(data + 8, size - 8) != GetLE(data + 4, 4))
        return 0;
    return reader.Unpack(data + 8, nullptr, 0, size - 8);
}

int LoadPacketFile(std::u16string_view path, CSPacketReader& reader)
{
    // The largest well-formed file: magic, check, a 4-byte prefix and a 24-bit length.
    constexpr size_t kMaxFile = 8 + 4 + size_t(PacketHeader::kMaxLength);
    std::vector<uint8_t> bytes;
    if (!os::ReadWholeFile(os::Utf16ToUtf8(path), bytes, kMaxFile))
        return 0;
    return UnpackPacketFile(bytes.data(), bytes.size(), reader);
}
