#pragma once

// The portal's web logout page, requested when the messenger connection closes. Each
// request runs on a worker thread of its own, beside any still running, so that the
// window that asks never waits for the network, however slow the host; the owner ends the
// requests still running (their transfers aborted) before it goes. The portal's login host
// is the setting ZQ_LOGIN_URL; without it there is no page to request.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr char kLoginHostSetting[] = "ZQ_LOGIN_URL";
constexpr char kLogoutPagePath[] = "login/page/logout.aspx";

// The address of the logout page on the login host (a "/" is put between them when the
// host does not end with one); empty when the host is empty.
std::string LogoutPageUrl(const std::string& host);

class CRZLogoutPage {
public:
    // A request gives up after this long.
    static constexpr uint32_t kTimeoutMs = 5000;

    CRZLogoutPage();
    // Stops.
    ~CRZLogoutPage();
    CRZLogoutPage(const CRZLogoutPage&) = delete;
    CRZLogoutPage& operator=(const CRZLogoutPage&) = delete;

    // Starts a request and returns at once; false when there is no host.
    bool Request();
    // Aborts the requests still running and joins their workers: a wait for the transfer
    // helpers to stop, never for the host.
    void Stop();

private:
    struct Worker;
    std::vector<std::unique_ptr<Worker>> m_workers;
};
