#pragma once

#include "protocol/event.h"
#include "protocol/func.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace prototest {

// A class name (ASCII) for test messages.
inline std::string Narrow(const char16_t* text)
{
    std::string narrow;
    for (; text && *text; ++text)
        narrow += static_cast<char>(*text);
    return narrow;
}

// Writes `object` with the given request flag (ignored for events).
inline std::string WrittenAs(CRZSerializable& object, uint32_t requestFlag)
{
    if (auto* func = dynamic_cast<CRZFunc*>(&object))
        func->SetRequestFlag(requestFlag);
    return Written(object);
}

// Reads the bytes `populated` writes in one direction into `fresh` (a default object of
// the same class) and expects `fresh` to write the very same bytes back.
inline void ExpectSameAfterReading(CRZSerializable& populated, CRZSerializable& fresh, uint32_t requestFlag)
{
    const std::string bytes = WrittenAs(populated, requestFlag);
    if (auto* func = dynamic_cast<CRZFunc*>(&fresh))
        func->SetRequestFlag(requestFlag);
    Received received(bytes);
    ASSERT_EQ(fresh.Deserialize(received.stream), 1) << bytes;
    EXPECT_EQ(WrittenAs(fresh, requestFlag), bytes);
}

// Both directions of a request (one for an event), each into its own default object.
template <class T> void ExpectRoundTrip(T& populated)
{
    SCOPED_TRACE(testing::Message() << "class " << Narrow(populated.GetClassName()));
    const bool isRequest = std::is_base_of_v<CRZFunc, T>;
    for (uint32_t flag : { 1u, 0u }) {
        auto fresh = std::make_unique<T>();
        ExpectSameAfterReading(populated, *fresh, flag);
        if (!isRequest)
            break;
    }
}

} // namespace prototest
