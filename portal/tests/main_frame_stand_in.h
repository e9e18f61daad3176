#pragma once

// A stand-in for the main frame on a UI thread of its own, and the toast queue's target:
// it records the toasts the queue opens on its thread and, as the program's target does,
// opens each (the open count of its kind goes up, as a toast window's pane does) and then
// frees the request. Tests close toasts by lowering the counts.
#include "os/sync/thread.h"
#include "os/sync/wait.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "portal/toast_show_manager.h"
#include "testing/test_support.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace portaltest {

class MainFrameStandIn final : public os::WindowHandler, public IRZToastTarget {
public:
    static constexpr uint32_t kFlushMessage = os::kMsgUser + 900;
    static constexpr uint32_t kHoldMessage = os::kMsgUser + 901;

    MainFrameStandIn()
    {
        os::Event ready;
        m_thread.Start([this, &ready] {
            m_window = os::CreateWindow(*this);
            ready.Set();
            os::Message message;
            while (os::Get(message))
                os::Dispatch(message);
            return 0;
        });
        ready.Wait();
    }
    ~MainFrameStandIn() override
    {
        os::PostToThread(m_thread.Id(), os::kMsgQuit);
        m_thread.Join(); // its window goes with the thread
    }

    os::WindowId Window() const { return m_window; }

    // What arrived, in order: "g:<name>" for a game toast, "a:<link>" for an advertising one.
    std::vector<std::string> Shown() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_shown;
    }
    // Returns once every message posted to the frame before the call was handled.
    void Flush()
    {
        uint64_t target = 0;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            target = ++m_flushAsked;
        }
        os::Post(m_window, kFlushMessage);
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait_for(hold, zqtest::kHangCeiling, [&] { return m_flushed >= target; });
    }
    // Waits (real time, bounded) until this many toasts arrived.
    bool WaitShown(size_t count, std::chrono::milliseconds timeout = zqtest::kHangCeiling)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, timeout, [&] { return m_shown.size() >= count; });
    }

    // Keeps the frame's thread busy until Release: what is posted meanwhile waits in its queue.
    void Hold() { os::Post(m_window, kHoldMessage); }
    void Release() { m_release.Set(); }

    void CloseGameToast() { --m_openGames; }
    void CloseAdToast() { --m_openAds; }
    void OpenAdToast() { ++m_openAds; } // as if one were already on the screen

    // What the frame does with a request before freeing it.
    std::function<void(RZGameToastRequest&)> onGame;
    std::function<void(RZAdToastRequest&)> onAd;

    // The queue's target.
    os::WindowId GetMainFrameWindow() override
    {
        ++m_frameAsked;
        return m_targetWindow.value_or(m_window);
    }
    int32_t GetOpenGameToasts() override { return m_openGames; }
    int32_t GetOpenAdToasts() override { return m_openAds; }
    void OnWakeHandled() override
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            ++m_wakes;
        }
        m_changed.notify_all();
    }

    // Hands the queue another window than this frame's (a window that is gone, or none).
    void TargetWindow(os::WindowId window) { m_targetWindow = window; }
    // How many workers asked for the frame: one per worker start.
    int WorkersStarted() const { return m_frameAsked; }
    uint64_t Wakes() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_wakes;
    }
    // Waits (real time, bounded) until the worker has handled more wake-ups than `seen`.
    bool WaitWakeAfter(uint64_t seen, std::chrono::milliseconds timeout = zqtest::kHangCeiling)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, timeout, [&] { return m_wakes > seen; });
    }

    os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam, os::LParam) override
    {
        if (message == kFlushMessage) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                ++m_flushed;
            }
            m_changed.notify_all();
        } else if (message == kHoldMessage) {
            m_release.Wait();
        }
        return 0;
    }
    void OpenToast(std::unique_ptr<RZGameToastRequest> request) override
    {
        ++m_openGames; // the toast window is open before the request goes
        if (onGame)
            onGame(*request);
        Record("g:" + std::string(request->name.begin(), request->name.end()));
    }
    void OpenToast(std::unique_ptr<RZAdToastRequest> request) override
    {
        ++m_openAds;
        if (onAd)
            onAd(*request);
        Record("a:" + std::string(request->link.begin(), request->link.end()));
    }

private:
    void Record(std::string what)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_shown.push_back(std::move(what));
        }
        m_changed.notify_all();
    }

    os::Thread m_thread;
    os::Event m_release { false };
    os::WindowId m_window { 0 };
    std::optional<os::WindowId> m_targetWindow;
    std::atomic<int32_t> m_openGames { 0 };
    std::atomic<int32_t> m_openAds { 0 };
    std::atomic<int> m_frameAsked { 0 };
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_shown;
    uint64_t m_flushAsked { 0 };
    uint64_t m_flushed { 0 };
    uint64_t m_wakes { 0 };
};

} // namespace portaltest
