#pragma once

#include "stream/fixed_string.h"

#include <cstdint>

// Small plain values that records, requests and windows pass around. None of them is
// serialisable by itself: their holders write them field by field (CRZArchive has
// helpers for the common layouts).

constexpr uint64_t RZMake64(uint32_t high, uint32_t low)
{
    return static_cast<uint64_t>(high) << 32 | low;
}
constexpr uint32_t RZHigh32(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}
constexpr uint32_t RZLow32(uint64_t value)
{
    return static_cast<uint32_t>(value);
}

// A calendar date-time with 16-bit parts, as records hold dates. Usually only some of
// the parts travel; the others are carried in memory.
struct RZSystemTime {
    uint16_t year { 0 };
    uint16_t month { 0 };
    uint16_t dayOfWeek { 0 };
    uint16_t day { 0 };
    uint16_t hour { 0 };
    uint16_t minute { 0 };
    uint16_t second { 0 };
    uint16_t milliseconds { 0 };
    bool operator==(const RZSystemTime&) const = default;
};

// A 64-bit serial held as two words, low half first.
class CRZSerial64 {
public:
    CRZSerial64() = default;
    CRZSerial64(uint32_t high, uint32_t low)
        : m_low(low)
        , m_high(high)
    {
    }
    static CRZSerial64 FromValue(uint64_t value) { return CRZSerial64(RZHigh32(value), RZLow32(value)); }

    uint64_t GetValue() const { return RZMake64(m_high, m_low); }
    uint32_t GetLow() const { return m_low; }
    uint32_t GetHigh() const { return m_high; }
    void SetLow(uint32_t low) { m_low = low; }
    void SetHigh(uint32_t high) { m_high = high; }
    bool operator==(const CRZSerial64&) const = default;

private:
    uint32_t m_low { 0 };
    uint32_t m_high { 0 };
};

// The 24-byte key of a user in a friend list or a session: his serial, the game key of the
// list the entry belongs to (owner game code and character key), then his own game key.
struct CRZUserKey {
    CRZSerial64 m_serial;
    uint32_t m_ownerGameCode { 0 };
    uint32_t m_ownerCharacterKey { 0 };
    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    bool operator==(const CRZUserKey&) const = default;
};

// Four words compared as one sixteen-byte value.
struct CRZKey16 {
    uint32_t m_words[4] {};
    bool operator==(const CRZKey16&) const = default;
};

// A first word and a 64-bit value held as high and low halves.
class CRZTripleKey {
public:
    CRZTripleKey() = default;
    CRZTripleKey(uint32_t first, uint32_t low, uint32_t high)
        : m_first(first)
        , m_high(high)
        , m_low(low)
    {
    }
    uint32_t GetFirst() const { return m_first; }
    uint32_t GetHigh() const { return m_high; }
    uint32_t GetLow() const { return m_low; }
    uint64_t GetValue() const { return RZMake64(m_high, m_low); }
    // The key of the guild member whose record ends with `lastWord` and carries `serial`.
    bool Matches(uint32_t lastWord, uint64_t serial) const { return m_first == lastWord && GetValue() == serial; }
    bool operator==(const CRZTripleKey&) const = default;

private:
    uint32_t m_first { 0 };
    uint32_t m_high { 0 };
    uint32_t m_low { 0 };
};

class CRZHostPort {
public:
    CRZHostPort() = default;
    CRZHostPort(const char16_t* host, uint16_t port)
        : m_host(host)
        , m_port(port)
    {
    }
    CRZFixedString<32> GetHost() const { return m_host; }
    const char16_t* GetHostText() const { return m_host.Get(); }
    uint16_t GetPort() const { return m_port; }

private:
    CRZFixedString<32> m_host;
    uint16_t m_port { 0 };
};

// One entry of a server table: on the wire (without an object header) u32 first word,
// u32 server kind, the host as a wide string of capacity 32, u16 port.
class CRZServerAddress {
public:
    CRZServerAddress() = default;
    CRZServerAddress(uint32_t first, uint32_t kind, const char16_t* host, uint16_t port)
        : m_first(first)
        , m_kind(kind)
        , m_host(host)
        , m_port(port)
    {
    }

    CRZHostPort GetEndpoint() const { return CRZHostPort(m_host.Get(), m_port); }
    // Null empties the host.
    void SetHost(const char16_t* host) { m_host = host; }
    const char16_t* GetHost() const { return m_host.Get(); }
    uint32_t GetFirst() const { return m_first; }
    void SetFirst(uint32_t first) { m_first = first; }
    uint32_t GetKind() const { return m_kind; }
    void SetKind(uint32_t kind) { m_kind = kind; }
    uint16_t GetPort() const { return m_port; }
    void SetPort(uint16_t port) { m_port = port; }

    // The wire layout is described once, for both directions (serializable.h).
    template <class Archive> void Transfer(Archive& ar)
    {
        ar.U32(m_first);
        ar.U32(m_kind);
        ar.Text(m_host);
        ar.U16(m_port);
    }
    static constexpr uint32_t kMinWireSize = 4 + 4 + 1 + 2;

private:
    uint32_t m_first { 0 };
    uint32_t m_kind { 0 };
    CRZFixedString<32> m_host;
    uint16_t m_port { 0 };
};

// Appends text (with its terminator) to buffer at `position`, which advances by the
// text's length. 0, with nothing written, when buffer or text is null or the text would
// reach the capacity.
int RZAppendWide(char16_t* buffer, size_t capacity, const char16_t* text, size_t& position);
