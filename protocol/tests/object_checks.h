#pragma once

// Checks shared by the request and event family tests: a populated object read back
// through its factory writes the same bytes, and every cut of its bytes reads safely.

#include "protocol/event.h"
#include "protocol/func.h"
#include "protocol/tests/protocol_helpers.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace prototest {

// A fresh object of the same class, built by the factory of its code space; the request
// flag is copied.
inline std::unique_ptr<CRZSerializable> FreshLike(const CRZSerializable& object)
{
    if (auto* func = dynamic_cast<const CRZFunc*>(&object)) {
        std::unique_ptr<CRZFunc> fresh = CreateFuncByCode(func->GetCode());
        if (fresh)
            fresh->SetRequestFlag(func->GetRequestFlag());
        return fresh;
    }
    auto* event = dynamic_cast<const CRZEvent*>(&object);
    return event ? CreateEventByCode(event->GetCode()) : nullptr;
}

inline std::vector<uint8_t> WrittenBytes(CRZSerializable& object)
{
    CRZStreamBuffer stream;
    object.Serialize(stream);
    return PayloadOf(stream);
}

// The payload cut to `size` bytes; with `patchLength` the block length says so too,
// else it still claims the whole body.
inline std::vector<uint8_t> Cut(const std::vector<uint8_t>& payload, size_t size, bool patchLength)
{
    std::vector<uint8_t> cut(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(size));
    if (patchLength && size >= 8)
        RZStore32(cut.data() + 4, static_cast<uint32_t>(size - 8));
    return cut;
}

// The populated object differs from a default one, reads back through the factory into
// an object that writes the same bytes and ends at the end of the block; then every
// shorter form of those bytes reads without harm (accepted once the tag is there) and
// the object read from it can be written again.
inline void CheckRoundTripAndCuts(CRZSerializable& populated)
{
    const std::vector<uint8_t> bytes = WrittenBytes(populated);
    std::unique_ptr<CRZSerializable> fresh = FreshLike(populated);
    ASSERT_NE(fresh, nullptr) << "the factory builds the class";
    EXPECT_NE(zqtest::ToHex(WrittenBytes(*fresh)), zqtest::ToHex(bytes)) << "every field populated";

    Received whole(bytes);
    EXPECT_EQ(fresh->Deserialize(whole.stream), 1);
    EXPECT_EQ(whole.stream.GetCursor(), whole.stream.GetPayloadEnd());
    EXPECT_EQ(zqtest::ToHex(WrittenBytes(*fresh)), zqtest::ToHex(bytes)) << "round trip";

    for (bool patchLength : { true, false }) {
        for (size_t size = 0; size < bytes.size(); ++size) {
            std::unique_ptr<CRZSerializable> cut = FreshLike(populated);
            Received received(Cut(bytes, size, patchLength));
            ASSERT_EQ(cut->Deserialize(received.stream), size >= 4 ? 1 : 0) << size << " bytes";
            ASSERT_LE(received.stream.GetCursor(), received.stream.GetPayloadEnd());
            WrittenBytes(*cut);
        }
    }
}

// A request in both directions: the request fields with the flag set, the result and
// the reply fields with it clear.
inline void CheckRequestBothWays(CRZFunc& populated)
{
    // The base words travel too: give them values a default object does not hold.
    if (!populated.m_requestValue)
        populated.m_requestValue = 0x5A5A0001;
    if (!populated.m_result)
        populated.m_result = 0x5A5A0002;
    {
        SCOPED_TRACE("request");
        populated.SetRequest();
        CheckRoundTripAndCuts(populated);
    }
    {
        SCOPED_TRACE("reply");
        populated.SetReply();
        CheckRoundTripAndCuts(populated);
    }
}

// Gives integers distinct values that are not 0 (as the record tests' filler does) and
// texts a few distinct characters, so that the bodies stay small enough to cut at every byte.
class ShortFiller {
public:
    template <class T> void operator()(T& value) { m_numbers(value); }
    template <size_t N> void operator()(char16_t (&text)[N])
    {
        const char16_t sample[]
            = { static_cast<char16_t>(u'가' + m_texts % 100), static_cast<char16_t>(u'a' + m_texts % 26), u'z', 0 };
        ++m_texts;
        RZCopyWide(text, sample);
    }
    template <class... T> void All(T&... members) { ((*this)(members), ...); }

private:
    streamtest::Filler m_numbers;
    uint32_t m_texts { 0 };
};

// One row of a family's table: a class built with every field set.
struct Populated {
    const char* name;
    std::function<std::unique_ptr<CRZSerializable>()> make;
};

inline void CheckPopulated(const std::vector<Populated>& rows)
{
    for (const Populated& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CRZSerializable> object = row.make();
        if (auto* func = dynamic_cast<CRZFunc*>(object.get()))
            CheckRequestBothWays(*func);
        else
            CheckRoundTripAndCuts(*object);
    }
}

// The request fields of a request after the base u32, as hex (the request value is
// returned through `value`).
inline std::string RequestBody(CRZFunc& func, uint32_t* value = nullptr)
{
    func.SetRequest();
    const std::vector<uint8_t> payload = WrittenBytes(func);
    EXPECT_GE(payload.size(), 12u);
    EXPECT_EQ(RZLoad32(payload.data()), 0x666F0101u);
    EXPECT_EQ(RZLoad32(payload.data() + 4), payload.size() - 8);
    if (value)
        *value = RZLoad32(payload.data() + 8);
    return zqtest::ToHex(payload.data() + 12, payload.size() - 12);
}

// The body of an event (after its block header), as hex.
inline std::string EventBody(CRZEvent& event)
{
    const std::vector<uint8_t> payload = WrittenBytes(event);
    EXPECT_GE(payload.size(), 8u);
    EXPECT_EQ(RZLoad32(payload.data()), 0x656F0101u);
    return zqtest::ToHex(payload.data() + 8, payload.size() - 8);
}

// The bytes of a record written alone, as hex (for bodies that embed it).
inline std::string RecordHex(CRZSerializable& record)
{
    return zqtest::ToHex(WrittenBytes(record));
}

} // namespace prototest
