#include "views/main/logout_page.h"

#include "os/http/http_client.h"
#include "os/sync/thread.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <utility>

struct CRZLogoutPage::Worker {
    os::HttpTransfer transfer;
    os::Thread thread;
    // Told once the request has ended, whichever way.
    std::promise<void> ended;
};

namespace {

using Workers = std::vector<std::unique_ptr<CRZLogoutPage::Worker>>;

void AbortAndJoin(Workers& workers)
{
    for (const std::unique_ptr<CRZLogoutPage::Worker>& worker : workers)
        worker->transfer.Abort();
    for (const std::unique_ptr<CRZLogoutPage::Worker>& worker : workers)
        worker->thread.Join();
    workers.clear();
}

// The requests left to the program's end. Should nothing finish them, the process's end
// gives them up.
struct LeftRequests {
    std::mutex lock;
    Workers workers;

    ~LeftRequests() { AbortAndJoin(workers); }
};

LeftRequests& Left()
{
    static LeftRequests left;
    return left;
}

} // namespace

std::string LogoutPageUrl(const std::string& host)
{
    if (host.empty())
        return {};
    return host.back() == '/' ? host + kLogoutPagePath : host + "/" + kLogoutPagePath;
}

CRZLogoutPage::CRZLogoutPage() = default;

CRZLogoutPage::~CRZLogoutPage()
{
    Stop();
}

bool CRZLogoutPage::Request()
{
    const char* host = std::getenv(kLoginHostSetting);
    const std::string url = LogoutPageUrl(host ? host : "");
    if (url.empty())
        return false;
    // Workers that have ended are let go; those still waiting for the host go on.
    std::erase_if(m_workers, [](const std::unique_ptr<Worker>& worker) { return worker->thread.IsFinished(); });
    auto worker = std::make_unique<Worker>();
    const bool started = worker->thread.Start([&w = *worker, url] {
        os::HttpRequest request;
        request.url = url;
        request.connectTimeoutMs = kTimeoutMs;
        request.totalTimeoutMs = kTimeoutMs;
        request.maxBodyBytes = 64u << 10;
        const int answered = w.transfer.Get(request).Ok() ? 1 : 0;
        w.ended.set_value();
        return answered;
    });
    if (started)
        m_workers.push_back(std::move(worker));
    return started;
}

void CRZLogoutPage::Stop()
{
    AbortAndJoin(m_workers);
}

void CRZLogoutPage::LeaveToExit()
{
    std::erase_if(m_workers, [](const std::unique_ptr<Worker>& worker) { return worker->thread.IsFinished(); });
    LeftRequests& left = Left();
    std::lock_guard hold(left.lock);
    for (std::unique_ptr<Worker>& worker : m_workers)
        left.workers.push_back(std::move(worker));
    m_workers.clear();
}

size_t FinishLeftLogoutPages(uint32_t graceMs)
{
    Workers workers;
    {
        LeftRequests& left = Left();
        std::lock_guard hold(left.lock);
        workers.swap(left.workers);
    }
    // The network's time, as the transfers' own time-outs are: real, whatever clock the
    // program's timers run on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    size_t givenUp = 0;
    for (const std::unique_ptr<CRZLogoutPage::Worker>& worker : workers)
        if (worker->ended.get_future().wait_until(deadline) != std::future_status::ready)
            ++givenUp;
    AbortAndJoin(workers);
    return givenUp;
}
