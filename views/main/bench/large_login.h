#pragma once

// The login of the main window's benchmarks: the linked stand-in core serves a large world,
// and the client logs in to it and to the messenger.

#include "client/client.h"
#include "client/core_api.h"
#include "core/bench/large_world.h"
#include "core/test_controls.h"
#include "core/world.h"
#include "portal/portal_workers.h"

#include <cstddef>
#include <string>

// False when the world could not be made or the login was refused.
inline bool LogInToLargeWorld(size_t friends, size_t groups)
{
    SetCoreApi(nullptr); // the linked stand-in core
    zqcore::Reset();
    RZWorld world;
    std::string error;
    if (!ParseRZWorld(LargeRZWorldText(friends, groups), world, error))
        return false;
    zqcore::SetWorld(world);
    CRZClient& client = CRZClient::GetInstance();
    client.ResetCaches();
    if (client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0) != 0)
        return false;
    client.LoginMessenger(0x7FFFFFFF);
    CRZUserDetailRecord me;
    client.GetMyInfo(me);
    return true;
}

// Ends what the login and the windows started (the core's event thread, the portal's
// workers), as the program's end does: the scene's home is put back with no thread left
// to read the environment.
inline void EndTheLargeWorld()
{
    zqcore::StopEventThread();
    StopPortalWorkers();
}
