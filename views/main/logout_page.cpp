#include "views/main/logout_page.h"

#include "os/http/http_client.h"
#include "os/sync/thread.h"

#include <cstdlib>
#include <utility>

struct CRZLogoutPage::Worker {
    os::HttpTransfer transfer;
    os::Thread thread;
};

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
    os::HttpTransfer& transfer = worker->transfer;
    const bool started = worker->thread.Start([&transfer, url] {
        os::HttpRequest request;
        request.url = url;
        request.connectTimeoutMs = kTimeoutMs;
        request.totalTimeoutMs = kTimeoutMs;
        request.maxBodyBytes = 64u << 10;
        return transfer.Get(request).Ok() ? 1 : 0;
    });
    if (started)
        m_workers.push_back(std::move(worker));
    return started;
}

void CRZLogoutPage::Stop()
{
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->transfer.Abort();
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->thread.Join();
    m_workers.clear();
}
