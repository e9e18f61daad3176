#pragma once

// The portal's web logout page, requested when the messenger connection closes. Each
// request runs on a worker thread of its own, beside any still running, so that the
// window that asks never waits for the network, however slow the host. When the owner
// goes (the program's end) the requests still running are left to the program's end,
// which gives them a short grace once every window is gone, so that a logout just asked
// for still reaches the portal; nobody waits for them before. The portal's login host is
// the setting ZQ_LOGIN_URL; without it there is no page to request.

#include <cstddef>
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
    // How long the program's end waits at most for the requests left to it.
    static constexpr uint32_t kExitGraceMs = 2000;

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
    // The owner goes: the requests still running go on, left to FinishLeftLogoutPages.
    void LeaveToExit();

    struct Worker;

private:
    std::vector<std::unique_ptr<Worker>> m_workers;
};

// The program's end, once its windows are gone: waits for the requests left to it until
// they have ended or the grace has passed, then aborts the others. Returns how many were
// given up.
size_t FinishLeftLogoutPages(uint32_t graceMs = CRZLogoutPage::kExitGraceMs);
