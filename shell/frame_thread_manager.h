#pragma once

// Every top-level window runs on a UI thread of its own. The frame-thread manager owns
// those threads: it lives on the main thread, whose whole life after start-up is Run. Any
// thread asks for a window by posting the main thread a task with the frame type and its
// request (PostOpenFrame); the main thread starts a frame thread, which builds
// the frame, its view (from the registry of frame_views.h) and its placement, registers
// the frame with the window manager, runs its loop and cleans up.
//
// A main function brings the manager up and down like this:
//   os::Event forward;                      // a second instance signals it
//   CRZFrameThreadManager manager;          // the skin's shell services are ours from here
//   manager.AddWaitHandle(&forward);
//   const int exitCode = manager.Run(commandLine, os::ShowCommand::Show);
//   // every frame thread has ended here

#include "os/sync/thread.h"
#include "os/sync/wait.h"
#include "os/ui/window.h"
#include "shell/frame_requests.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class ISkinShellServices;

// The parameters a new frame thread gets, and frees when it ends.
struct FrameThreadParams {
    std::u16string commandLine; // carried for the main frame; no frame reads it
    os::ShowCommand show { os::ShowCommand::Show };
    RZFrameType type { RZFRAME_MAIN };
    RZFrameRequest request; // the frame takes it
};

// Writes to the diagnostic log that a wait failed where it says; the waiter stops waiting.
void ReportFailedWait(std::u16string_view where);

class CRZFrameThreadManager {
public:
    // The most handles one wait takes: slot 0 the forward event, the rest frame threads.
    static constexpr uint32_t kMaxHandles = 63;

    // Installs the shell's services of the skin host (the tooltip bubble, the no-animation
    // option) until the manager goes.
    CRZFrameThreadManager();
    virtual ~CRZFrameThreadManager();
    CRZFrameThreadManager(const CRZFrameThreadManager&) = delete;
    CRZFrameThreadManager& operator=(const CRZFrameThreadManager&) = delete;

    // Slot 0: the single-instance forward event (not owned). When it is signalled, the
    // window manager brings the client forward.
    void AddWaitHandle(os::Waitable* handle);
    // Starts one frame thread; its id, or 0 when none was started (the request is then
    // destroyed: a waiting caller is answered 0).
    uint32_t AddThread(std::u16string commandLine, os::ShowCommand show, std::string_view threadName, RZFrameType type,
        RZFrameRequest request);
    // Closes the slot's thread handle and moves the last one into the slot; the new count.
    uint32_t RemoveThread(uint32_t slot);
    // The main thread's loop: starts the main frame's thread, then opens frames on request
    // until only the forward event is left (the main frame's thread and every other have
    // ended). Returns the number of handles held right after the main frame's thread was
    // started: 2 in a normal run, 1 or less when it could not be started.
    int Run(std::u16string commandLine, os::ShowCommand show);
    uint32_t GetCount() const { return m_count; }

    // Waits for every frame thread still held (after a Run that stopped on a failed wait).
    void JoinThreads();

    // The procedure of every frame thread: its exit code is the result of the frame's
    // loop (0 when no frame was made).
    static int RunThread(std::unique_ptr<FrameThreadParams> params);

protected:
    // Seams for tests: starting a thread, and the main thread's wait (WaitAny on the
    // handles and the queue).
    virtual bool StartThread(os::Thread& thread, std::function<int()> body);
    virtual int Wait(std::span<os::Waitable* const> handles);

private:
    struct Slot {
        os::Waitable* handle { nullptr };
        std::unique_ptr<os::Thread> thread;
    };
    // Handles every message queued for the main thread.
    void HandleQueue();
    void OnThreadEnded(uint32_t slot);

    Slot m_slots[kMaxHandles];
    uint32_t m_count { 0 };
    bool m_closeAllPending { false };
    std::unique_ptr<os::Event> m_ownForwardEvent; // when Run found no forward event
    ISkinShellServices* m_previousServices { nullptr };
};
