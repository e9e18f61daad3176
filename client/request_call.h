#pragma once

#include "client/call_channel.h"

#include <cstdint>

// Shared by the files that define the client's request methods.
namespace rzclient {

inline uint32_t Call(CRZFunc& request)
{
    return CRZCallChannel::GetInstance().CallRZFunc(&request);
}

// The 64-bit id behind a caller's pointer; 0 for null.
inline uint64_t IdOf(const uint64_t* id)
{
    return id ? *id : 0;
}

} // namespace rzclient
