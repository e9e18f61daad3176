#include "portal/thread_base.h"

#include "shell/crash_dump.h"

CRZThreadBase::~CRZThreadBase()
{
    // The derived class has stopped it; this only catches a thread it forgot.
    Stop();
}

bool CRZThreadBase::Start()
{
    std::lock_guard<std::mutex> control(m_control);
    if (m_thread && !m_thread->IsFinished())
        return true;
    if (m_thread)
        m_thread->Join(); // Run ended by itself
    m_thread.reset();
    m_stop.Reset();
    OnStarting();
    auto thread = std::make_unique<os::Thread>();
    if (!thread->Start([this] {
            SetThreadName(kCurrentThread, m_name);
            return Run();
        }))
        return false;
    m_thread = std::move(thread);
    return true;
}

void CRZThreadBase::RequestStop()
{
    m_stop.Set();
    OnStopRequested();
}

void CRZThreadBase::Stop()
{
    std::lock_guard<std::mutex> control(m_control);
    if (!m_thread)
        return;
    RequestStop();
    m_thread->Join();
    m_thread.reset();
}

void CRZThreadBase::Wait()
{
    std::lock_guard<std::mutex> control(m_control);
    if (m_thread)
        m_thread->Join();
}

bool CRZThreadBase::IsRunning() const
{
    std::lock_guard<std::mutex> control(m_control);
    return m_thread && !m_thread->IsFinished();
}
