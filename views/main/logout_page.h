#pragma once

// The portal's web logout page, requested when the messenger connection closes. The
// request runs on a worker thread of its own so that the window that asks never waits
// for the network; the owner joins the worker before it goes. The portal's login host is
// the setting ZQ_LOGIN_URL; without it there is no page to request.

#include <memory>
#include <string>

namespace os {
class Thread;
}

constexpr char kLoginHostSetting[] = "ZQ_LOGIN_URL";
constexpr char kLogoutPagePath[] = "login/page/logout.aspx";

// The address of the logout page on the login host (a "/" is put between them when the
// host does not end with one); empty when the host is empty.
std::string LogoutPageUrl(const std::string& host);

class CRZLogoutPage {
public:
    CRZLogoutPage();
    ~CRZLogoutPage();
    CRZLogoutPage(const CRZLogoutPage&) = delete;
    CRZLogoutPage& operator=(const CRZLogoutPage&) = delete;

    // Starts the request (after the previous one has ended); false when there is no host.
    bool Request();
    // Waits for a request still running; its outcome: 1 success, 0 failure, -1 none ran.
    int Wait();

private:
    std::unique_ptr<os::Thread> m_worker;
};
