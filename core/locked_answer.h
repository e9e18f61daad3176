#pragma once

// Registers a family's member function as the answer to one request class, called with
// the world lock held and the request already cast to its class.
#include "core/stand_in.h"

#include <mutex>

namespace zqcore {

template <class Request, class Family, class Handler>
void AddLockedAnswer(RZAnswerTable& table, CRZCoreStandIn& core, Family* family, Handler handler)
{
    table.Add(Request::kCode, [&core, family, handler](CRZFunc& request) {
        std::lock_guard lock(core.Lock());
        return (family->*handler)(static_cast<Request&>(request));
    });
}

} // namespace zqcore
