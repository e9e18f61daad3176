#include "shell/frame_registry.h"

#include "os/base/process.h"

#include <algorithm>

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

} // namespace

CRZFrameRegistry& CRZFrameRegistry::GetInstance()
{
    static CRZFrameRegistry* registry = new CRZFrameRegistry(); // kept for the life of the process
    return *registry;
}

void CRZFrameRegistry::Reset()
{
    std::lock_guard hold(m_mutex);
    m_mainFrame = nullptr;
    m_loginFrame = nullptr;
    m_noteBoxFrame = nullptr;
    m_configFrame = nullptr;
    for (auto& list : m_lists)
        list.clear();
}

void CRZFrameRegistry::SetMainFrame(CRZMainFrame* frame)
{
    std::lock_guard hold(m_mutex);
    m_mainFrame = frame;
}

void CRZFrameRegistry::ForgetMainFrame(const CRZMainFrame* frame)
{
    std::lock_guard hold(m_mutex);
    if (m_mainFrame == frame)
        m_mainFrame = nullptr;
}

bool CRZFrameRegistry::SetLoginFrame(CRZLoginFrame* frame)
{
    std::lock_guard hold(m_mutex);
    return StoreFirst(m_loginFrame, frame);
}

bool CRZFrameRegistry::SetNoteBoxFrame(CRZNoteBoxFrame* frame)
{
    std::lock_guard hold(m_mutex);
    return StoreFirst(m_noteBoxFrame, frame);
}

bool CRZFrameRegistry::SetConfigFrame(CRZConfigFrame* frame)
{
    std::lock_guard hold(m_mutex);
    return StoreFirst(m_configFrame, frame);
}

os::WindowId CRZFrameRegistry::ForgetLoginFrame()
{
    std::lock_guard hold(m_mutex);
    return Forget(m_loginFrame);
}

os::WindowId CRZFrameRegistry::ForgetNoteBoxFrame()
{
    std::lock_guard hold(m_mutex);
    return Forget(m_noteBoxFrame);
}

os::WindowId CRZFrameRegistry::ForgetConfigFrame()
{
    std::lock_guard hold(m_mutex);
    return Forget(m_configFrame);
}

CRZFrameRegistration CRZFrameRegistry::Add(RZFrameList list, CRZFrame& frame, std::function<void()> then)
{
    {
        std::lock_guard hold(m_mutex);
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
    std::lock_guard hold(m_mutex);
    auto& frames = m_lists[list];
    auto it = std::find(frames.begin(), frames.end(), frame);
    if (it == frames.end())
        return false;
    frames.erase(it);
    return true;
}

bool CRZFrameRegistry::IsListed(RZFrameList list, const CRZFrame& frame) const
{
    std::lock_guard hold(m_mutex);
    const auto& frames = m_lists[list];
    return std::find(frames.begin(), frames.end(), &frame) != frames.end();
}

os::WindowId CRZFrameRegistry::MainWindow() const
{
    std::lock_guard hold(m_mutex);
    return HandleOf(m_mainFrame);
}

os::WindowId CRZFrameRegistry::MainViewWindow() const
{
    std::lock_guard hold(m_mutex);
    return ViewHandleOf(m_mainFrame);
}

os::WindowId CRZFrameRegistry::LoginWindow() const
{
    std::lock_guard hold(m_mutex);
    return HandleOf(m_loginFrame);
}

os::WindowId CRZFrameRegistry::LoginViewWindow() const
{
    std::lock_guard hold(m_mutex);
    return ViewHandleOf(m_loginFrame);
}

os::WindowId CRZFrameRegistry::NoteBoxWindow() const
{
    std::lock_guard hold(m_mutex);
    return HandleOf(m_noteBoxFrame);
}

os::WindowId CRZFrameRegistry::ConfigWindow() const
{
    std::lock_guard hold(m_mutex);
    return HandleOf(m_configFrame);
}

std::vector<os::WindowId> CRZFrameRegistry::WindowsOf(RZFrameList list) const
{
    std::vector<os::WindowId> windows;
    std::lock_guard hold(m_mutex);
    for (const CRZFrame* frame : m_lists[list])
        windows.push_back(frame->GetHandle());
    return windows;
}

bool CRZFrameRegistry::AnyOpen(std::initializer_list<RZFrameList> lists) const
{
    std::lock_guard hold(m_mutex);
    return std::any_of(lists.begin(), lists.end(), [this](RZFrameList list) { return !m_lists[list].empty(); });
}

CRZFrame* CRZFrameRegistry::ListedHere(RZFrameList list, os::WindowId window) const
{
    std::lock_guard hold(m_mutex);
    for (CRZFrame* frame : m_lists[list]) {
        if (frame->GetHandle() == window)
            return OnItsThread(frame) ? frame : nullptr;
    }
    return nullptr;
}

template <class Frame> Frame* CRZFrameRegistry::StoredHere(Frame* const& stored) const
{
    std::lock_guard hold(m_mutex);
    return OnItsThread(stored) ? stored : nullptr;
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

bool CRZFrameRegistry::RunOnMainFrame(const std::function<void(CRZMainFrame&)>& work)
{
    return RunOnStored<CRZMainFrame>(
        MainWindow(), [this] { return StoredHere(m_mainFrame); }, work);
}

bool CRZFrameRegistry::RunOnLoginFrame(const std::function<void(CRZLoginFrame&)>& work)
{
    return RunOnStored<CRZLoginFrame>(
        LoginWindow(), [this] { return StoredHere(m_loginFrame); }, work);
}

bool CRZFrameRegistry::RunOnNoteBoxFrame(const std::function<void(CRZNoteBoxFrame&)>& work)
{
    return RunOnStored<CRZNoteBoxFrame>(
        NoteBoxWindow(), [this] { return StoredHere(m_noteBoxFrame); }, work);
}

CRZMainFrame* CRZFrameRegistry::GetMainFrame() const
{
    std::lock_guard hold(m_mutex);
    return m_mainFrame;
}

CRZLoginFrame* CRZFrameRegistry::GetLoginFrame() const
{
    std::lock_guard hold(m_mutex);
    return m_loginFrame;
}

CRZNoteBoxFrame* CRZFrameRegistry::GetNoteBoxFrame() const
{
    std::lock_guard hold(m_mutex);
    return m_noteBoxFrame;
}

CRZConfigFrame* CRZFrameRegistry::GetConfigFrame() const
{
    std::lock_guard hold(m_mutex);
    return m_configFrame;
}

std::vector<CRZFrame*> CRZFrameRegistry::FramesOf(RZFrameList list) const
{
    std::lock_guard hold(m_mutex);
    return m_lists[list];
}
