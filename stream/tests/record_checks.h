#pragma once

// Writing and reading single records for the record tests.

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

} // namespace streamtest
