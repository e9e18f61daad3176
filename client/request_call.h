#pragma once

#include "client/call_channel.h"
#include "stream/wide_text.h"

#include <cstdint>

// Shared by the files that define the client's request methods.
namespace rzclient {

inline uint32_t Call(CRZFunc& request)
{
    return CRZCallChannel::GetInstance().CallRZFunc(&request);
}

// A reply text into a caller's buffer of `capacity` units: the text and the buffer after a
// successful call, an emptied buffer and null after a failed one.
inline char16_t* CopyOutText(uint32_t result, char16_t* buffer, size_t capacity, const char16_t* text)
{
    RZCopyWide(buffer, capacity, result ? text : u"");
    return result ? buffer : nullptr;
}

// The 64-bit id behind a caller's pointer; 0 for null.
inline uint64_t IdOf(const uint64_t* id)
{
    return id ? *id : 0;
}

} // namespace rzclient
