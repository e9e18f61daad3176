#pragma once

// The process's shut-down, before the process-wide objects go: stops the workers of the
// portal content that were ever started, each returning once its thread has ended (a
// transfer in flight is aborted). In order: the advertising-toast worker (which queues
// toasts), the hot-clip download, the toast queue, the notice updates. Managers that were
// never made are not made by this.
void StopPortalWorkers();
