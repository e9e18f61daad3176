#include "portal/toast_show_manager.h"

#include "os/ui/message_queue.h"
#include "os/ui/post_task.h"
#include "portal/ad_toast.h"
#include "portal/game_toast.h"
#include "portal/process_instance.h"
#include "portal/toast_holder.h"
#include "shell/window_manager.h"

#include <mutex>
#include <utility>

RZToastInFlight::RZToastInFlight(std::shared_ptr<std::atomic<int32_t>> count)
    : m_count(std::move(count))
{
    if (m_count)
        m_count->fetch_add(1);
}

RZToastInFlight::~RZToastInFlight()
{
    if (m_count)
        m_count->fetch_sub(1);
}

RZToastInFlight& RZToastInFlight::operator=(RZToastInFlight&& other) noexcept
{
    if (this != &other) {
        if (m_count)
            m_count->fetch_sub(1);
        m_count = std::move(other.m_count);
    }
    return *this;
}

namespace {

// Posts every request of the queue to the target's frame, oldest first, inside the task
// that opens it there, unless the queue has been stopped since (a logout: the toast
// belongs to the login that went). A request that cannot be posted (no frame, or the
// frame is gone) is destroyed with its task: nobody else would.
template <class Request>
void PostAll(std::deque<std::unique_ptr<Request>>& queue, IRZToastTarget* target, os::WindowId frame,
    const std::shared_ptr<std::atomic<int32_t>>& inFlight, const std::shared_ptr<std::atomic<uint64_t>>& stops)
{
    const uint64_t stopsNow = stops->load();
    while (!queue.empty()) {
        std::unique_ptr<Request> request = std::move(queue.front());
        queue.pop_front();
        request->inFlight = RZToastInFlight(inFlight);
        if (frame)
            os::PostTask(frame, [target, stops, stopsNow, request = std::move(request)]() mutable {
                if (stops->load() == stopsNow)
                    target->OpenToast(std::move(request));
            });
    }
}

// The toast's values go to its view; the request (which holds the other kind of toast
// back while it travels) is freed once the window is open and counted as open.
template <class Holder, class Request> void OpenHeldToast(std::unique_ptr<Request> request)
{
    if (!request)
        return;
    auto holder = std::make_unique<Holder>();
    holder->GetView().SetData(std::move(static_cast<typename Holder::Content&>(*request)));
    CRZToastHolderWnd::Open(std::move(holder));
}

} // namespace

os::WindowId CRZMainFrameToastTarget::GetMainFrameWindow()
{
    return CRZFrameRegistry::GetInstance().MainWindow();
}

void CRZMainFrameToastTarget::OpenToast(std::unique_ptr<RZGameToastRequest> request)
{
    OpenHeldToast<CRZGameToastHolderWnd>(std::move(request));
}

void CRZMainFrameToastTarget::OpenToast(std::unique_ptr<RZAdToastRequest> request)
{
    OpenHeldToast<CRZAdToastHolderWnd>(std::move(request));
}

int32_t CRZMainFrameToastTarget::GetOpenGameToasts()
{
    return CRZWindowManager::GetInstance().OpenGameToasts().load();
}

int32_t CRZMainFrameToastTarget::GetOpenAdToasts()
{
    return CRZWindowManager::GetInstance().OpenAdToasts().load();
}

CRZToastShowManager& CRZToastShowManager::GetInstance()
{
    return RZProcessInstance<CRZToastShowManager>::Get([] {
        static CRZMainFrameToastTarget target; // as long as the process
        auto* manager = new CRZToastShowManager();
        manager->SetTarget(&target);
        return manager;
    });
}

void CRZToastShowManager::ShutDownInstance()
{
    if (CRZToastShowManager* manager = RZProcessInstance<CRZToastShowManager>::IfMade())
        manager->Stop();
}

CRZToastShowManager::CRZToastShowManager()
    : CRZThreadBase("ToastShowManager")
    , m_gamesInFlight(std::make_shared<std::atomic<int32_t>>(0))
    , m_adsInFlight(std::make_shared<std::atomic<int32_t>>(0))
    , m_stops(std::make_shared<std::atomic<uint64_t>>(0))
{
}

CRZToastShowManager::~CRZToastShowManager()
{
    Stop();
}

bool CRZToastShowManager::Start()
{
    if (!m_target.load())
        return false;
    return CRZThreadBase::Start();
}

void CRZToastShowManager::OnStarting()
{
    m_runTarget = m_target.load();
    m_newItem.Reset();
    EmptyQueues();
}

void CRZToastShowManager::Stop()
{
    CRZThreadBase::Stop();
    // Toasts posted and not open yet stay shut.
    m_stops->fetch_add(1);
    EmptyQueues();
}

bool CRZToastShowManager::Enqueue(std::unique_ptr<RZGameToastRequest> request)
{
    if (!request)
        return false;
    {
        os::MutexLock hold(m_lock);
        m_gameQueue.push_back(std::move(request));
    }
    m_newItem.Set();
    return true;
}

bool CRZToastShowManager::Enqueue(std::unique_ptr<RZAdToastRequest> request)
{
    if (!request)
        return false;
    {
        os::MutexLock hold(m_lock);
        m_adQueue.push_back(std::move(request));
    }
    m_newItem.Set();
    return true;
}

size_t CRZToastShowManager::GetQueuedCount() const
{
    os::MutexLock hold(m_lock);
    return m_gameQueue.size() + m_adQueue.size();
}

void CRZToastShowManager::EmptyQueues()
{
    os::MutexLock hold(m_lock);
    m_gameQueue.clear();
    m_adQueue.clear();
}

int CRZToastShowManager::Run()
{
    IRZToastTarget* target = m_runTarget;
    const os::WindowId frame = target->GetMainFrameWindow();
    for (;;) {
        const int woke = os::WaitAny({ &StopEvent(), &m_newItem }, kRetryMs);
        if (woke == 0 || woke == os::kWaitFailed)
            return 0;
        {
            os::MutexLock hold(m_lock);
            // Open windows and toasts posted whose windows are not open yet both hold the
            // other kind back.
            const int32_t adsShown = target->GetOpenAdToasts() + m_adsInFlight->load();
            const int32_t gamesShown = target->GetOpenGameToasts() + m_gamesInFlight->load();
            if (!m_gameQueue.empty() && adsShown == 0)
                PostAll(m_gameQueue, target, frame, m_gamesInFlight, m_stops);
            else if (!m_adQueue.empty() && gamesShown == 0)
                PostAll(m_adQueue, target, frame, m_adsInFlight, m_stops);
        }
        target->OnWakeHandled();
    }
}
