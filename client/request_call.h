#pragma once

#include "client/call_channel.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <cstdint>
#include <span>

// Shared by the files that define the client's request methods.
namespace rzclient {

inline uint32_t Call(CRZFunc& request)
{
    return CRZCallChannel::GetInstance().CallRZFunc(&request);
}

// A reply text into a caller's buffer, cut to the buffer and to the `capacity` units of the
// reply field, each less one for the terminator. An empty buffer receives nothing.
inline void CopyText(std::span<char16_t> buffer, size_t capacity, const char16_t* text)
{
    RZCopyWide(buffer.data(), std::min(buffer.size(), capacity), text);
}

// As CopyText after a call: the text and the buffer after a successful call, an emptied
// buffer and null after a failed one.
inline char16_t* CopyOutText(uint32_t result, std::span<char16_t> buffer, size_t capacity, const char16_t* text)
{
    CopyText(buffer, capacity, result ? text : u"");
    return result && !buffer.empty() ? buffer.data() : nullptr;
}

// The 64-bit id behind a caller's pointer; 0 for null.
inline uint64_t IdOf(const uint64_t* id)
{
    return id ? *id : 0;
}

} // namespace rzclient
