#include "shell/frame_registry.h"

#include "os/base/process.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

os::WindowId HandleOf(const CRZFrame* frame)
{
    return frame ? frame->GetHandle() : 0;
}

os::WindowId ViewHandleOf(const CRZFrame* frame)
{
    return frame ? frame->GetViewHandle() : 0;
}

template <class Frame> bool StoreFirst(Frame*& stored, Frame* frame)
{
    if (stored)
        return false;
    stored = frame;
    return true;
}

template <class Frame> os::WindowId Forget(Frame*& stored)
{
    const os::WindowId window = HandleOf(stored);
    stored = nullptr;
    return window;
}

bool OnItsThread(const CRZFrame* frame)
{
    return frame && os::WindowThreadId(frame->GetHandle()) == os::CurrentThreadId();
}

// The thread of the test that owns the frames, 0 when none does.
std::atomic<uint32_t> g_testOwner { 0 };

// A frame pointer leaves the registry only on the frame's own thread (or a window not made
// yet, or gone), or for the test that owns the frames.
template <class Frame> Frame* HandedOut(Frame* frame, [[maybe_unused]] const char* getter)
{
#ifndef NDEBUG
    if (!frame)
        return frame;
    const uint32_t owner = os::WindowThreadId(frame->GetHandle());
    const uint32_t current = os::CurrentThreadId();
    if (owner == 0 || owner == current || current == g_testOwner.load())
        return frame;
    std::fprintf(stderr, "shell: %s on thread %u for the frame of thread %u\n", getter, current, owner);
    std::abort();
#else
    return frame;
#endif
}

} // namespace

CRZFrameRegistry::TestOwnership::TestOwnership()
    : m_previous(g_testOwner.exchange(os::CurrentThreadId()))
{
}

CRZFrameRegistry::TestOwnership::~TestOwnership()
{
    g_testOwner = m_previous;
}

CRZFrameRegistry& CRZFrameRegistry::GetInstance()
{
    static CRZFrameRegistry* registry = new CRZFrameRegistry(); // kept for the life of the process
    return *registry;
}

void CRZFrameRegistry::Reset()
{
    os::MutexLock hold(m_mutex);
    m_mainFrame = nullptr;
    m_loginFrame = nullptr;
    m_noteBoxFrame = nullptr;
    m_configFrame = nullptr;
    for (auto& list : m_lists)
        list.clear();
}

void CRZFrameRegistry::SetMainFrame(CRZMainFrame* frame)
{
    os::MutexLock hold(m_mutex);
    m_mainFrame = frame;
}

void CRZFrameRegistry::ForgetMainFrame(const CRZMainFrame* frame)
{
    os::MutexLock hold(m_mutex);
    if (m_mainFrame == frame)
        m_mainFrame = nullptr;
}

bool CRZFrameRegistry::SetLoginFrame(CRZLoginFrame* frame)
{
    os::MutexLock hold(m_mutex);
    return StoreFirst(m_loginFrame, frame);
}

bool CRZFrameRegistry::SetNoteBoxFrame(CRZNoteBoxFrame* frame)
{
    os::MutexLock hold(m_mutex);
    return StoreFirst(m_noteBoxFrame, frame);
}

bool CRZFrameRegistry::SetConfigFrame(CRZConfigFrame* frame)
{
    os::MutexLock hold(m_mutex);
    return StoreFirst(m_configFrame, frame);
}

os::WindowId CRZFrameRegistry::ForgetLoginFrame()
{
    os::MutexLock hold(m_mutex);
    return Forget(m_loginFrame);
}

os::WindowId CRZFrameRegistry::ForgetNoteBoxFrame()
{
    os::MutexLock hold(m_mutex);
    return Forget(m_noteBoxFrame);
}

os::WindowId CRZFrameRegistry::ForgetConfigFrame()
{
    os::MutexLock hold(m_mutex);
    return Forget(m_configFrame);
}

CRZFrameRegistration CRZFrameRegistry::Add(RZFrameList list, CRZFrame& frame, std::function<void()> then)
{
    {
        os::MutexLock hold(m_mutex);
        auto& frames = m_lists[list];
        if (std::find(frames.begin(), frames.end(), &frame) != frames.end())
            return {};
        frames.push_back(&frame);
    }
    return CRZFrameRegistration([this, list, frame = &frame, then = std::move(then)] {
        if (Remove(list, frame) && then)
            then();
    });
}

bool CRZFrameRegistry::Remove(RZFrameList list, const CRZFrame* frame)
{
    os::MutexLock hold(m_mutex);
    auto& frames = m_lists[list];
    auto it = std::find(frames.begin(), frames.end(), frame);
    if (it == frames.end())
        return false;
    frames.erase(it);
    return true;
}

bool CRZFrameRegistry::IsListed(RZFrameList list, const CRZFrame& frame) const
{
    os::MutexLock hold(m_mutex);
    const auto& frames = m_lists[list];
    return std::find(frames.begin(), frames.end(), &frame) != frames.end();
}

os::WindowId CRZFrameRegistry::MainWindow() const
{
    os::MutexLock hold(m_mutex);
    return HandleOf(m_mainFrame);
}

os::WindowId CRZFrameRegistry::MainViewWindow() const
{
    os::MutexLock hold(m_mutex);
    return ViewHandleOf(m_mainFrame);
}

os::WindowId CRZFrameRegistry::LoginWindow() const
{
    os::MutexLock hold(m_mutex);
    return HandleOf(m_loginFrame);
}

os::WindowId CRZFrameRegistry::LoginViewWindow() const
{
    os::MutexLock hold(m_mutex);
    return ViewHandleOf(m_loginFrame);
}

os::WindowId CRZFrameRegistry::NoteBoxWindow() const
{
    os::MutexLock hold(m_mutex);
    return HandleOf(m_noteBoxFrame);
}

os::WindowId CRZFrameRegistry::ConfigWindow() const
{
    os::MutexLock hold(m_mutex);
    return HandleOf(m_configFrame);
}

std::vector<os::WindowId> CRZFrameRegistry::WindowsOf(RZFrameList list) const
{
    std::vector<os::WindowId> windows;
    os::MutexLock hold(m_mutex);
    for (const CRZFrame* frame : m_lists[list])
        windows.push_back(frame->GetHandle());
    return windows;
}

bool CRZFrameRegistry::AnyOpen(std::initializer_list<RZFrameList> lists) const
{
    os::MutexLock hold(m_mutex);
    for (RZFrameList list : lists) {
        if (!m_lists[list].empty())
            return true;
    }
    return false;
}

CRZFrame* CRZFrameRegistry::ListedHere(RZFrameList list, os::WindowId window) const
{
    os::MutexLock hold(m_mutex);
    for (CRZFrame* frame : m_lists[list]) {
        if (frame->GetHandle() == window)
            return OnItsThread(frame) ? frame : nullptr;
    }
    return nullptr;
}

namespace {

// Runs the work on the window's thread with the frame the registry holds there.
template <class Frame, class Here>
bool RunOnStored(os::WindowId window, Here here, const std::function<void(Frame&)>& work)
{
    bool ran = false;
    if (window) {
        os::RunOnOwnerThread(window, [&] {
            if (Frame* frame = here()) {
                work(*frame);
                ran = true;
            }
        });
    }
    return ran;
}

} // namespace

CRZMainFrame* CRZFrameRegistry::MainFrameHere() const
{
    os::MutexLock hold(m_mutex);
    return OnItsThread(m_mainFrame) ? m_mainFrame : nullptr;
}

bool CRZFrameRegistry::RunOnMainFrame(const std::function<void(CRZMainFrame&)>& work)
{
    return RunOnStored<CRZMainFrame>(
        MainWindow(), [this] { return MainFrameHere(); }, work);
}

bool CRZFrameRegistry::RunOnLoginFrame(const std::function<void(CRZLoginFrame&)>& work)
{
    return RunOnStored<CRZLoginFrame>(
        LoginWindow(),
        [this] {
            os::MutexLock hold(m_mutex);
            return OnItsThread(m_loginFrame) ? m_loginFrame : nullptr;
        },
        work);
}

bool CRZFrameRegistry::RunOnNoteBoxFrame(const std::function<void(CRZNoteBoxFrame&)>& work)
{
    return RunOnStored<CRZNoteBoxFrame>(
        NoteBoxWindow(),
        [this] {
            os::MutexLock hold(m_mutex);
            return OnItsThread(m_noteBoxFrame) ? m_noteBoxFrame : nullptr;
        },
        work);
}

CRZMainFrame* CRZFrameRegistry::GetMainFrame() const
{
    os::MutexLock hold(m_mutex);
    return HandedOut(m_mainFrame, "CRZFrameRegistry::GetMainFrame");
}

CRZLoginFrame* CRZFrameRegistry::GetLoginFrame() const
{
    os::MutexLock hold(m_mutex);
    return HandedOut(m_loginFrame, "CRZFrameRegistry::GetLoginFrame");
}

CRZNoteBoxFrame* CRZFrameRegistry::GetNoteBoxFrame() const
{
    os::MutexLock hold(m_mutex);
    return HandedOut(m_noteBoxFrame, "CRZFrameRegistry::GetNoteBoxFrame");
}

CRZConfigFrame* CRZFrameRegistry::GetConfigFrame() const
{
    os::MutexLock hold(m_mutex);
    return HandedOut(m_configFrame, "CRZFrameRegistry::GetConfigFrame");
}

std::vector<CRZFrame*> CRZFrameRegistry::FramesOf(RZFrameList list) const
{
    os::MutexLock hold(m_mutex);
    for (CRZFrame* frame : m_lists[list])
        HandedOut(frame, "CRZFrameRegistry::FramesOf");
    return m_lists[list];
}
