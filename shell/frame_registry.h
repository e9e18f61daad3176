#pragma once

// The process-wide table of the open top-level frames: the main, login, note box and
// settings frames, and the lists of the frames there may be many of.
//
// A frame belongs to its own thread. Other threads learn only its window id from here,
// and reach the frame by posting or sending to that window; a frame pointer is handed
// out only on the frame's own thread (RunOnFrame and friends, or the getters there),
// where it cannot go away while the work runs. Debug builds stop the program when a
// getter hands a frame to another thread. A frame is listed by a registration that
// unlists it when it goes.

#include "os/base/thread_annotations.h"
#include "os/ui/window.h"
#include "shell/frames.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

// The frame lists, in the manager's order.
enum RZFrameList : int {
    kChatFrames,
    kGuildChatFrames,
    kClanChatFrames,
    kFileFrames,
    kNoteFrames,
    kInviteFrames,
    kExtraFrames,
    kMessageBoxFrames,
    kNewsFrames,
    kHtmlPopupFrames,
    kFrameListCount
};

// Keeps a frame listed for as long as it lives; the release it was given runs once,
// when it is destroyed or assigned over. Move-only.
class CRZFrameRegistration {
public:
    CRZFrameRegistration() = default;
    explicit CRZFrameRegistration(std::function<void()> release)
        : m_release(std::move(release))
    {
    }
    CRZFrameRegistration(CRZFrameRegistration&& other) noexcept
        : m_release(std::exchange(other.m_release, nullptr))
    {
    }
    CRZFrameRegistration& operator=(CRZFrameRegistration&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_release = std::exchange(other.m_release, nullptr);
        }
        return *this;
    }
    CRZFrameRegistration(const CRZFrameRegistration&) = delete;
    CRZFrameRegistration& operator=(const CRZFrameRegistration&) = delete;
    ~CRZFrameRegistration() { Release(); }

    explicit operator bool() const { return m_release != nullptr; }
    void Release()
    {
        if (auto release = std::exchange(m_release, nullptr))
            release();
    }

private:
    std::function<void()> m_release;
};

class CRZFrameRegistry {
public:
    // Made on first use and kept for the life of the process.
    static CRZFrameRegistry& GetInstance();
    // Forgets every frame, for a new run of the frame-thread manager.
    void Reset();

    // The single frames, set and forgotten on their own threads.
    void SetMainFrame(CRZMainFrame* frame);
    // Forgets the main frame if it is this one.
    void ForgetMainFrame(const CRZMainFrame* frame);
    // The first frame set stays until it is forgotten; true when this one was stored.
    bool SetLoginFrame(CRZLoginFrame* frame);
    bool SetNoteBoxFrame(CRZNoteBoxFrame* frame);
    bool SetConfigFrame(CRZConfigFrame* frame);
    // Forgets the stored frame; the window it had (0 when none).
    os::WindowId ForgetLoginFrame();
    os::WindowId ForgetNoteBoxFrame();
    os::WindowId ForgetConfigFrame();

    // Lists the frame; an empty registration when it is listed already. The release
    // unlists it; a caller that has more to do when the frame leaves passes that as
    // `then`, which runs after the unlisting when the frame was still listed.
    [[nodiscard]] CRZFrameRegistration Add(RZFrameList list, CRZFrame& frame, std::function<void()> then = nullptr);
    bool IsListed(RZFrameList list, const CRZFrame& frame) const;

    // Window ids (0 when there is none).
    os::WindowId MainWindow() const;
    os::WindowId MainViewWindow() const;
    os::WindowId LoginWindow() const;
    os::WindowId LoginViewWindow() const;
    os::WindowId NoteBoxWindow() const;
    os::WindowId ConfigWindow() const;
    // The windows of a list, in the order they were listed.
    std::vector<os::WindowId> WindowsOf(RZFrameList list) const;
    // Any frame of these lists is open.
    bool AnyOpen(std::initializer_list<RZFrameList> lists) const;
    // The window of the first frame of the list whose view matches. The match runs under
    // the table's lock: it may read only what the view keeps for other threads (its keys).
    template <class Frame, class Match> os::WindowId FindWindow(RZFrameList list, Match match) const
    {
        os::MutexLock hold(m_mutex);
        for (CRZFrame* frame : m_lists[list]) {
            if (match(*static_cast<Frame*>(frame)->GetView()))
                return frame->GetHandle();
        }
        return 0;
    }
    // As FindWindow, every window that matches, in the order they were listed.
    template <class Frame, class Match> std::vector<os::WindowId> FindWindows(RZFrameList list, Match match) const
    {
        std::vector<os::WindowId> windows;
        os::MutexLock hold(m_mutex);
        for (CRZFrame* frame : m_lists[list]) {
            if (match(*static_cast<Frame*>(frame)->GetView()))
                windows.push_back(frame->GetHandle());
        }
        return windows;
    }

    // Each window of the list with what `read` takes from its view, under the lock as for
    // FindWindow.
    template <class Frame, class Read> auto Collect(RZFrameList list, Read read) const
    {
        using View = std::remove_pointer_t<decltype(std::declval<Frame&>().GetView())>;
        std::vector<std::pair<os::WindowId, std::invoke_result_t<Read, View&>>> found;
        os::MutexLock hold(m_mutex);
        for (CRZFrame* frame : m_lists[list])
            found.emplace_back(frame->GetHandle(), read(*static_cast<Frame*>(frame)->GetView()));
        return found;
    }
    // Reads what the main view keeps for other threads, under the lock (the frame cannot
    // go meanwhile); nothing when there is no main frame. The reader is given that and
    // nothing else of the view.
    template <class Read> void ReadMainView(Read read) const
    {
        os::MutexLock hold(m_mutex);
        if (m_mainFrame && m_mainFrame->GetView())
            read(m_mainFrame->GetView()->GetShared());
    }
    // The same for the login view, whose reader may ask only IsLoggingIn.
    template <class Read> void ReadLoginView(Read read) const
    {
        os::MutexLock hold(m_mutex);
        if (m_loginFrame && m_loginFrame->GetView())
            read(*m_loginFrame->GetView());
    }

    // Runs the work on the window's own thread with its frame, when the window is still
    // listed there (a blocking send from other threads). False when it was not.
    template <class Frame> bool RunOnFrame(RZFrameList list, os::WindowId window, std::function<void(Frame&)> work)
    {
        bool ran = false;
        os::RunOnOwnerThread(window, [&] {
            if (CRZFrame* frame = ListedHere(list, window)) {
                work(*static_cast<Frame*>(frame));
                ran = true;
            }
        });
        return ran;
    }
    // The same for the single frames.
    bool RunOnMainFrame(const std::function<void(CRZMainFrame&)>& work);
    bool RunOnLoginFrame(const std::function<void(CRZLoginFrame&)>& work);
    bool RunOnNoteBoxFrame(const std::function<void(CRZNoteBoxFrame&)>& work);

    // The main frame when the caller is its thread, else null.
    CRZMainFrame* MainFrameHere() const;
    // The frames themselves, on their own threads only (Debug builds check it), and on the
    // thread of a test that owns the frames (TestOwnership).
    CRZMainFrame* GetMainFrame() const;
    CRZLoginFrame* GetLoginFrame() const;
    CRZNoteBoxFrame* GetNoteBoxFrame() const;
    CRZConfigFrame* GetConfigFrame() const;
    std::vector<CRZFrame*> FramesOf(RZFrameList list) const;

    // While it lives, the thread that made it may take the pointer of any frame: a test
    // that drives the frames through their windows, and knows that their threads still
    // run while it uses one. Nested ones hand the right back in turn.
    class TestOwnership {
    public:
        TestOwnership();
        ~TestOwnership();
        TestOwnership(const TestOwnership&) = delete;
        TestOwnership& operator=(const TestOwnership&) = delete;

    private:
        uint32_t m_previous { 0 };
    };

private:
    CRZFrameRegistry() = default;
    // The listed frame of that window when the caller is its thread; else null.
    CRZFrame* ListedHere(RZFrameList list, os::WindowId window) const;
    bool Remove(RZFrameList list, const CRZFrame* frame);

    mutable os::Mutex m_mutex;
    CRZMainFrame* m_mainFrame GUARDED_BY(m_mutex) { nullptr };
    CRZLoginFrame* m_loginFrame GUARDED_BY(m_mutex) { nullptr };
    CRZNoteBoxFrame* m_noteBoxFrame GUARDED_BY(m_mutex) { nullptr };
    CRZConfigFrame* m_configFrame GUARDED_BY(m_mutex) { nullptr };
    std::array<std::vector<CRZFrame*>, kFrameListCount> m_lists GUARDED_BY(m_mutex);
};
