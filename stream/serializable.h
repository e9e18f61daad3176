#pragma once

#include "stream/fixed_string.h"
#include "stream/object_block.h"
#include "stream/text_field.h"
#include "stream/value_types.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

// Two ASCII letters, the first in the high byte: RZTag('u', 'i') == 0x7569.
constexpr uint16_t RZTag(char first, char second)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(first) << 8 | static_cast<uint8_t>(second));
}

class CRZArchive;

// The base of every object that crosses the core protocol: records, requests, events.
//
// An object travels as one object block (object_block.h) whose descriptor carries its
// tag, version and flag. Every class describes its body ONCE, in Transfer, and both the
// writer and the reader run that description, so the two directions cannot drift:
//
//   class CRZFriendRecord : public CRZUserRecord {          // a derived level
//   public:
//       CRZFriendRecord() { RaiseVersion(); }               // one version per level
//       void Transfer(CRZArchive& ar) override
//       {
//           ar.Base<CRZUserRecord>(*this);   // the base level's fields come first
//           ar.U32(m_word);                  // u32
//           ar.U8(m_kind);                   // a byte on the wire, any integer member
//           ar.Text(m_nickname);             // char16_t m_nickname[32] or CRZFixedString<32>: s32
//           if (GetVersion() == 2)           // a tail only the most derived level carries
//               ar.Date(m_since);            // u32 year, byte month, byte day
//           ar.Record(m_extension);          // an embedded record, with its own header
//           ar.List(m_members);              // u32 count, then one block per element
//       }
//       uint32_t m_word { 0 };
//       ...
//   };
//
// A class derived directly from CRZSerializable sets its tag in its constructor
// (CRZSerializable(RZTag('u', 'i'))) and does not call Base. Reading past the end of a
// body never fails: numbers read as 0, a string whose units are missing keeps the old
// text, an embedded record whose block is missing keeps its values.
//
// Copying: the copy constructor copies the header and every member; assignment copies
// every member but keeps the target's tag, version and flag.
class CRZSerializable {
public:
    explicit CRZSerializable(uint16_t tag = 0, uint8_t version = 1, uint8_t flag = 1)
        : m_tag(tag)
        , m_version(version)
        , m_flag(flag)
    {
    }
    CRZSerializable(const CRZSerializable&) = default;
    CRZSerializable& operator=(const CRZSerializable&) { return *this; }
    virtual ~CRZSerializable() = default;

    // The body alone, through the given writer; 1.
    virtual int SerializeBody(CRZStreamWriter& writer, CRZStreamBuffer& stream);
    // One object block; the result of SerializeBody (1 even when the stream failed:
    // callers test the stream).
    virtual int Serialize(CRZStreamBuffer& stream);
    // As the base part of an object: inline with flag 1, else as a block.
    virtual int SerializeNested(CRZStreamWriter& writer, CRZStreamBuffer& stream);
    // The body alone, through the reader of the enclosing block; the reader's valid flag.
    virtual int DeserializeBody(CRZObjectReader& reader, CRZStreamBuffer& stream);
    // One object block: 0, with nothing read and the cursor unmoved, when its tag differs;
    // else 1, however short the body.
    virtual int Deserialize(CRZStreamBuffer& stream);
    // As a base part: a block when the enclosing descriptor's flag byte is 2, else inline.
    virtual int DeserializeNested(CRZObjectReader& reader, CRZStreamBuffer& stream);
    // A round trip through a temporary stream; copies between classes of one tag too
    // (shared levels filled, the rest read as 0 and empty). Header unchanged.
    virtual CRZSerializable& CopyFrom(const CRZSerializable& other);

    // The fields of this level's body in wire order, for both directions.
    virtual void Transfer(CRZArchive& ar) = 0;

    uint16_t GetTag() const { return m_tag; }
    void SetTag(uint16_t tag) { m_tag = tag; }
    uint8_t GetVersion() const { return m_version; }
    uint8_t GetFlag() const { return m_flag; }
    // The program always uses flag 1 (base parts inline); other values write base parts
    // as blocks of their own.
    void SetFlag(uint8_t flag) { m_flag = flag; }

    // Records that keep their comparison up to date with their fields default theirs.
    bool operator==(const CRZSerializable&) const = default;

protected:
    // A record level derived from another record raises the version by one.
    void RaiseVersion() { ++m_version; }

private:
    uint16_t m_tag;
    uint8_t m_version;
    uint8_t m_flag;
};

// How a bare list (no element headers) treats what the container already holds.
enum class RZListRead { Replace, Append };

// One direction of a body transfer: the writer of an open block, or the reader of an
// accepted one. Each field helper writes the member or reads into it.
class CRZArchive {
public:
    CRZArchive(CRZStreamWriter& writer, CRZStreamBuffer& stream)
        : m_writer(&writer)
        , m_stream(stream)
    {
    }
    CRZArchive(CRZObjectReader& reader, CRZStreamBuffer& stream)
        : m_reader(&reader)
        , m_stream(stream)
    {
    }
    CRZArchive(const CRZArchive&) = delete;
    CRZArchive& operator=(const CRZArchive&) = delete;

    bool IsWriting() const { return m_writer != nullptr; }
    bool IsReading() const { return m_reader != nullptr; }
    // For layouts the helpers do not cover; only the one of the current direction is set.
    CRZStreamWriter* Writer() const { return m_writer; }
    CRZObjectReader* Reader() const { return m_reader; }
    CRZStreamBuffer& Stream() const { return m_stream; }

    // Integers. The wire width is in the name; a wider member is written cut to it and
    // read zero-extended, a narrower one is written zero-extended and read cut.
    template <class T> void U8(T& value) { Integer<uint8_t>(value); }
    template <class T> void U16(T& value) { Integer<uint16_t>(value); }
    template <class T> void U32(T& value) { Integer<uint32_t>(value); }
    // For a member preset to a "nothing read" value: reading leaves it untouched unless
    // the body still holds all of the field's bytes, so that a body cut short keeps the
    // preset instead of storing 0. Writing is the plain write.
    template <class T> void U8IfPresent(T& value) { IntegerIfPresent<uint8_t>(value); }
    template <class T> void U16IfPresent(T& value) { IntegerIfPresent<uint16_t>(value); }
    template <class T> void U32IfPresent(T& value) { IntegerIfPresent<uint32_t>(value); }
    template <class T> void VarUInt(T& value)
    {
        static_assert(std::is_integral_v<T>);
        if (m_writer)
            m_writer->WriteVarUInt(static_cast<uint32_t>(value));
        else
            value = static_cast<T>(m_reader->ReadVarUInt());
    }
    void U64(uint64_t& value);
    void U64(CRZSerial64& value);
    // The few 64-bit values that travel high half first.
    void U64HighFirst(uint64_t& value);
    // Reserved fields: written as 0, read and dropped.
    void ZeroU8();
    void ZeroU16();
    void ZeroU32();

    // Texts (sN): written up to the terminator; read keeping at most N - 1 units.
    template <size_t N> void Text(char16_t (&text)[N]) { Text(text, static_cast<uint32_t>(N)); }
    void Text(char16_t* text, uint32_t capacity);
    template <size_t N> void Text(CRZFixedString<N>& text)
    {
        if (m_writer)
            m_writer->WriteWString(text.Get());
        else
            ReadUnits(
                static_cast<uint32_t>(N), [&text]() { return text.GetBuffer(); }, [&text]() { text.Clear(); });
    }
    // A text held at its real length: the same on the wire as a fixed N-unit buffer.
    template <size_t N> void Text(CRZTextField<N>& text)
    {
        if (m_writer) {
            m_writer->WriteWString(text.Get(), text.Length());
            return;
        }
        const uint8_t* units;
        uint32_t count;
        switch (m_reader->ReadTextUnits(units, count)) {
        case CRZStreamReader::TextRead::Empty: text.Clear(); break;
        case CRZStreamReader::TextRead::Units: StoreUnits(text, static_cast<uint32_t>(N), units, count); break;
        case CRZStreamReader::TextRead::NoStream:
        case CRZStreamReader::TextRead::Missing: break;
        }
    }
    // A text no fixed buffer holds: read whole.
    void Text(std::u16string& text);
    // A text slot that this program does not keep: written empty, read into a scratch
    // buffer of `capacity` units and dropped.
    void UnusedText(uint32_t capacity);

    // u32 year, byte month, byte day; the other parts are memory only.
    void Date(RZSystemTime& date);

    // Varint count and bytes. Writing writes `length` bytes of data; reading stores at
    // most `capacity` bytes and sets `length` to the number stored.
    void Blob(void* data, uint32_t& length, uint32_t capacity);

    // An embedded record, always a block of its own with its own tag check.
    void Record(CRZSerializable& record);

    // u32 count, then one block per element. Reading replaces the container's contents,
    // each element read into a fresh default element, and stops at the first element that
    // is refused or does not fit in what remains, whatever the count said.
    template <class Container> void List(Container& items)
    {
        using Element = typename Container::value_type;
        if (m_writer) {
            m_writer->WriteU32(static_cast<uint32_t>(items.size()));
            for (Element& item : items)
                item.Serialize(m_stream);
            return;
        }
        const uint32_t count = m_reader->ReadU32();
        items.clear();
        for (uint32_t i = 0; i < count && m_reader->NextBlockFits(); ++i) {
            Element element;
            if (!element.Deserialize(m_stream))
                break;
            items.push_back(std::move(element));
        }
    }

    // u32 count, then each element's bare fields (transferOne(ar, element)). Reading stops
    // when fewer than minWireSize bytes remain or an element consumes nothing.
    template <class Container, class TransferOne>
    void BareList(
        Container& items, uint32_t minWireSize, TransferOne&& transferOne, RZListRead mode = RZListRead::Replace)
    {
        using Element = typename Container::value_type;
        if (m_writer) {
            m_writer->WriteU32(static_cast<uint32_t>(items.size()));
            for (Element& item : items)
                transferOne(*this, item);
            return;
        }
        const uint32_t count = m_reader->ReadU32();
        if (mode == RZListRead::Replace)
            items.clear();
        minWireSize = std::max<uint32_t>(minWireSize, 1);
        for (uint32_t i = 0; i < count && m_reader->Remaining() >= minWireSize; ++i) {
            const uint64_t before = m_reader->Remaining();
            Element element {};
            transferOne(*this, element);
            if (m_reader->Remaining() == before)
                break;
            items.push_back(std::move(element));
        }
    }

    // Bare value layouts.
    void UserKey(CRZUserKey& key);
    void ServerAddress(CRZServerAddress& address) { address.Transfer(*this); }

    // The body of base level BaseClass of `self`: inline when the object's flag is 1
    // (writing) or the enclosing descriptor's flag byte is not 2 (reading); otherwise as a
    // block of its own carrying the object's tag, version and flag.
    template <class BaseClass, class Self> void Base(Self& self)
    {
        static_assert(std::is_base_of_v<BaseClass, Self> && !std::is_same_v<BaseClass, CRZSerializable>);
        BaseClass& base = self;
        if (m_writer ? self.GetFlag() == 1 : m_reader->GetFlagByte() != 2) {
            base.BaseClass::Transfer(*this);
            return;
        }
        if (m_writer) {
            CRZObjectWriter block(&m_stream, self);
            CRZArchive inner(block, m_stream);
            base.BaseClass::Transfer(inner);
            block.Close();
        } else {
            CRZObjectReader block(&m_stream, self.GetTag());
            if (!block.IsValid())
                return;
            CRZArchive inner(block, m_stream);
            base.BaseClass::Transfer(inner);
        }
    }

private:
    template <class Wire, class T> void Integer(T& value)
    {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        if (m_writer) {
            const Wire wire = static_cast<Wire>(value);
            if constexpr (sizeof(Wire) == 1)
                m_writer->WriteU8(wire);
            else if constexpr (sizeof(Wire) == 2)
                m_writer->WriteU16(wire);
            else
                m_writer->WriteU32(wire);
        } else {
            Wire wire;
            if constexpr (sizeof(Wire) == 1)
                wire = m_reader->ReadU8();
            else if constexpr (sizeof(Wire) == 2)
                wire = m_reader->ReadU16();
            else
                wire = m_reader->ReadU32();
            value = static_cast<T>(wire);
        }
    }
    template <class Wire, class T> void IntegerIfPresent(T& value)
    {
        if (m_reader && m_reader->Remaining() < sizeof(Wire))
            return;
        Integer<Wire>(value);
    }

    // Reads one string into a buffer of `capacity` units obtained from getBuffer (only
    // when there are units to store); `clear` empties the target.
    template <class GetBuffer, class Clear> void ReadUnits(uint32_t capacity, GetBuffer&& getBuffer, Clear&& clear)
    {
        const uint8_t* units;
        uint32_t count;
        switch (m_reader->ReadTextUnits(units, count)) {
        case CRZStreamReader::TextRead::NoStream:
        case CRZStreamReader::TextRead::Empty: clear(); break;
        case CRZStreamReader::TextRead::Units: StoreUnits(getBuffer(), capacity, units, count); break;
        case CRZStreamReader::TextRead::Missing: break;
        }
    }
    static void StoreUnits(char16_t* buffer, uint32_t capacity, const uint8_t* units, uint32_t count);
    template <size_t N>
    static void StoreUnits(CRZTextField<N>& text, uint32_t capacity, const uint8_t* units, uint32_t count)
    {
        // The units are not aligned in the stream: copied out first, as into a fixed buffer.
        char16_t buffer[N];
        StoreUnits(buffer, capacity, units, count);
        text.Assign(buffer);
    }

    CRZStreamWriter* m_writer { nullptr };
    CRZObjectReader* m_reader { nullptr };
    CRZStreamBuffer& m_stream;
};
