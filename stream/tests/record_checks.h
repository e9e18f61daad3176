#pragma once

// Writing and reading single records for the record tests: golden bytes of default
// records and round trips of populated ones.

#include "stream/serializable.h"
#include "stream/tests/stream_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace streamtest {

// The payload of a stream holding the record as one block, as readable hex.
inline std::string WrittenHex(CRZSerializable& record)
{
    CRZStreamBuffer stream;
    record.Serialize(stream);
    return zqtest::ToHex(Payload(stream));
}

// Hex as ToHex spells it, so that golden bytes can be laid out freely.
inline std::string Hex(std::string_view hex)
{
    return zqtest::ToHex(zqtest::FromHex(hex));
}

// Reads one block of the given payload into `record`; the result of Deserialize.
inline int ReadHex(CRZSerializable& record, std::string_view payloadHex)
{
    Attached attached(Frame(payloadHex));
    return record.Deserialize(attached.stream);
}

// Writes `record`, reads the bytes into a fresh T and checks that the copy writes the
// same bytes; returns the copy for member checks.
template <class T> T RoundTrip(T& record)
{
    const std::string written = WrittenHex(record);
    T copy;
    EXPECT_EQ(ReadHex(copy, written), 1);
    EXPECT_EQ(WrittenHex(copy), written);
    return copy;
}

// n zero bytes, as hex.
inline std::string Z(size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += "00 ";
    return out;
}

// The block of a default extension record: 'ai' version 1 (5-byte body) or 2 (314).
inline std::string Extra1()
{
    return "01 01 69 61 05 00 00 00 " + Z(5);
}
inline std::string Extra2()
{
    return "01 02 69 61 3A 01 00 00 " + Z(314);
}

// Gives every member a distinct value that is not 0, and every text its full capacity.
class Filler {
public:
    template <class T>
    requires std::is_integral_v<T>
    void operator()(T& value)
    {
        value = static_cast<T>(0x9E3779B97F4A7C15ull * ++m_seed);
        if (value == 0)
            value = 1;
    }
    void operator()(CRZSerial64& serial) { serial = CRZSerial64(Next(), Next()); }
    void operator()(CRZUserKey& key)
    {
        All(key.m_serial, key.m_ownerGameCode, key.m_ownerCharacterKey, key.m_gameCode, key.m_characterKey);
    }
    void operator()(RZSystemTime& time)
    {
        time = RZSystemTime { static_cast<uint16_t>(1990 + m_seed % 50), static_cast<uint16_t>(1 + m_seed % 12), 3,
            static_cast<uint16_t>(1 + m_seed % 28), 13, 45, 59, 999 };
        ++m_seed;
    }
    template <size_t N> void operator()(char16_t (&text)[N])
    {
        for (size_t i = 0; i + 1 < N; ++i)
            text[i] = static_cast<char16_t>(i % 3 == 0 ? u'가' + (m_seed + i) % 100 : u'a' + (m_seed + i) % 26);
        text[N - 1] = 0;
        ++m_seed;
    }
    template <size_t N> void operator()(CRZTextField<N>& text)
    {
        char16_t full[N];
        (*this)(full);
        text = full;
    }
    template <class... T> void All(T&... members) { ((*this)(members), ...); }

private:
    uint32_t Next()
    {
        uint32_t v;
        (*this)(v);
        return v;
    }
    uint64_t m_seed { 0 };
};

// Golden bytes of a record without members.
template <class R> void CheckDefault(std::string_view defaultHex)
{
    R record;
    EXPECT_EQ(WrittenHex(record), Hex(defaultHex)) << "default form";
}

// Golden bytes of the default record; then a populated record read back into a fresh
// one writes exactly the same bytes, so every field travels both ways.
template <class R, class Populate> void CheckRecord(std::string_view defaultHex, Populate populate)
{
    R record;
    EXPECT_EQ(WrittenHex(record), Hex(defaultHex)) << "default form";
    Filler filler;
    populate(record, filler);
    const std::string first = WrittenHex(record);
    R fresh;
    EXPECT_NE(first, WrittenHex(fresh)) << "the populated record differs from the default";
    Attached in(Frame(first));
    R read;
    EXPECT_EQ(read.Deserialize(in.stream), 1);
    EXPECT_EQ(in.stream.GetCursor(), in.stream.GetPayloadEnd());
    EXPECT_EQ(WrittenHex(read), first) << "round trip";
}

} // namespace streamtest
