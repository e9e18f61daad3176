#include "shell/process_objects.h"

#include "os/ui/registered_messages.h"

namespace {

// Registered before the program's entry, then only read.
const uint32_t g_loginForward = os::RegisterWindowMessage(u"LoginForward");
const uint32_t g_quilForward = os::RegisterWindowMessage(u"QuilForward");
const uint32_t g_taskbarCreated = os::RegisterWindowMessage(u"TaskbarCreated");

} // namespace

uint32_t GetLoginForwardMessage()
{
    return g_loginForward;
}

uint32_t GetQuilForwardMessage()
{
    return g_quilForward;
}

uint32_t GetTaskbarCreatedMessage()
{
    return g_taskbarCreated;
}
