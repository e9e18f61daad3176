#include "views/main/logout_page.h"

#include "os/http/http_client.h"
#include "os/sync/thread.h"

#include <cstdlib>

namespace {

constexpr uint32_t kLogoutPageTimeoutMs = 5000;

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
    Wait();
}

bool CRZLogoutPage::Request()
{
    const char* host = std::getenv(kLoginHostSetting);
    const std::string url = LogoutPageUrl(host ? host : "");
    if (url.empty())
        return false;
    Wait();
    m_worker = std::make_unique<os::Thread>();
    return m_worker->Start([url] {
        os::HttpRequest request;
        request.url = url;
        request.connectTimeoutMs = kLogoutPageTimeoutMs;
        request.totalTimeoutMs = kLogoutPageTimeoutMs;
        request.maxBodyBytes = 64u << 10;
        const os::HttpResponse response = os::HttpGet(request);
        return response.Ok() ? 1 : 0;
    });
}

int CRZLogoutPage::Wait()
{
    if (!m_worker)
        return -1;
    const int result = m_worker->Join();
    m_worker.reset();
    return result;
}
