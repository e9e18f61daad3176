#pragma once

// The process's start-up, before the skin package is read: makes the notice panel manager
// (which shows the cached notices and starts its updates), the advertising-toast manager
// and the hot-clip manager, in this order, each with its first call. A later call starts
// the notice updates again after StopPortalWorkers.
void StartPortalServices();

// The process's shut-down, before the process-wide objects go: stops the workers of the
// portal content that were ever started, each returning once its thread has ended (a
// transfer in flight is aborted). In order: the advertising-toast worker (which queues
// toasts), the hot-clip download, the toast queue, the notice updates, the web-log hits. Managers that were
// never made are not made by this.
void StopPortalWorkers();
