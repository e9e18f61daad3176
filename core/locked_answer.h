#pragma once

// Registering a family's member functions as answers to request classes, called with the
// world lock held and the request already cast to its class.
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

// Adds the answer to one request class that needs the messenger online: the handler gets
// the request as the class it takes and the world (lock held), and its answer becomes the
// result word.
template <class Request, class Family, class Handled>
void AddOnlineAnswer(
    RZAnswerTable& table, CRZCoreStandIn& core, Family* family, bool (Family::*handler)(Handled&, RZWorld&))
{
    table.Add(Request::kCode, [&core, family, handler](CRZFunc& request) {
        std::lock_guard lock(core.Lock());
        const bool done = core.MessengerOnline() && (family->*handler)(static_cast<Handled&>(request), core.World());
        request.m_result = done ? 1 : 0;
        return true;
    });
}

} // namespace zqcore
