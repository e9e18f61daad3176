#pragma once

#include "os/base/thread_annotations.h"
#include "os/sync/wait.h"
#include "os/ui/messages.h"
#include "portal/thread_base.h"
#include "portal/toast_requests.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

// Where the toast queue delivers: the main frame, on whose thread one toast window opens
// per request, and the numbers of open toast windows of each kind, which that frame's
// thread changes as the windows open and close.
class IRZToastTarget {
public:
    virtual ~IRZToastTarget() = default;
    // The window on whose thread the toasts open; 0 while there is none.
    virtual os::WindowId GetMainFrameWindow() = 0;
    // On that window's thread: opens the toast's window. The request goes once the
    // window is open and counted as open.
    virtual void OpenToast(std::unique_ptr<RZGameToastRequest> request) = 0;
    virtual void OpenToast(std::unique_ptr<RZAdToastRequest> request) = 0;
    virtual int32_t GetOpenGameToasts() = 0;
    virtual int32_t GetOpenAdToasts() = 0;
    // Called on the worker after each wake-up, once it has posted what it could.
    virtual void OnWakeHandled() { }
};

// The program's target: the window manager's main frame and the toast windows it counts.
class CRZMainFrameToastTarget final : public IRZToastTarget {
public:
    os::WindowId GetMainFrameWindow() override;
    void OpenToast(std::unique_ptr<RZGameToastRequest> request) override;
    void OpenToast(std::unique_ptr<RZAdToastRequest> request) override;
    int32_t GetOpenGameToasts() override;
    int32_t GetOpenAdToasts() override;
};

// Puts game toasts and advertising toasts on the screen one kind at a time. Producers on
// any thread queue requests; one worker, running while the user is logged in, posts them
// to the main frame's thread, each inside the task that opens it (a task still queued when
// the frame goes is destroyed with its request): game toasts first, and never while a toast of the other kind is open
// or on its way (posted, its window not yet open).
class CRZToastShowManager : private CRZThreadBase {
public:
    // A held-back queue is tried again this often.
    static constexpr uint32_t kRetryMs = 1000;

    // The process-wide queue, kept for the life of the process; it delivers to the
    // program's main frame.
    static CRZToastShowManager& GetInstance();
    // Stops the process-wide queue's worker, if that queue was ever made.
    static void ShutDownInstance();

    CRZToastShowManager();
    // Stops the worker.
    ~CRZToastShowManager();
    CRZToastShowManager(const CRZToastShowManager&) = delete;
    CRZToastShowManager& operator=(const CRZToastShowManager&) = delete;

    // The target must outlive the worker; set it before Start.
    void SetTarget(IRZToastTarget* target) { m_target = target; }

    // At log-in: empties both queues and starts the worker. A running worker stays the only
    // one (true). False without a target or when no thread can be started.
    bool Start();
    // At log-out: ends the worker (the call returns once it has ended) and destroys every
    // request still queued; those posted whose windows are not open yet never open.
    void Stop();
    using CRZThreadBase::IsRunning;

    // Queues the request; always accepted. A request queued while stopped is destroyed by
    // the next Start or Stop.
    bool Enqueue(std::unique_ptr<RZGameToastRequest> request);
    bool Enqueue(std::unique_ptr<RZAdToastRequest> request);
    size_t GetQueuedCount() const;

private:
    int Run() override;
    void OnStarting() override;
    void EmptyQueues();

    mutable os::Mutex m_lock;
    std::deque<std::unique_ptr<RZGameToastRequest>> m_gameQueue GUARDED_BY(m_lock);
    std::deque<std::unique_ptr<RZAdToastRequest>> m_adQueue GUARDED_BY(m_lock);

    // Lives as long as the manager (as does the stop event), so that a producer never
    // signals a closed one.
    os::Event m_newItem { false };

    std::atomic<IRZToastTarget*> m_target { nullptr };
    IRZToastTarget* m_runTarget { nullptr }; // the worker's, set before it starts
    const std::shared_ptr<std::atomic<int32_t>> m_gamesInFlight;
    const std::shared_ptr<std::atomic<int32_t>> m_adsInFlight;
    // How often the queue was stopped: a posted toast opens only in the run it was posted in.
    const std::shared_ptr<std::atomic<uint64_t>> m_stops;
};
