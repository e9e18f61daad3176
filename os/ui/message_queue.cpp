#include "os/sync/wait.h"

namespace os::detail {

Waitable* CurrentThreadQueue()
{
    return nullptr;
}
void EndThreadServices() { }

} // namespace os::detail
