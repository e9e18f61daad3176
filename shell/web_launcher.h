#pragma once

#include "os/shell/launch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Opens web pages outside the client, in the user's browser started as a program of its
// own. The command is found once at start-up, on the main thread before any frame thread
// exists, and only read afterwards. Pages that need the user's login are first completed
// by the messenger core. Only http and https addresses are ever handed to the browser,
// each as one argument of its own.
class CRZWebLauncher {
public:
    // The longest address handed to the browser, and the longest one that a page id or
    // the popup page is completed into; longer ones are not opened rather than cut.
    static constexpr size_t kMaxUrlLength = 2083;
    static constexpr size_t kMaxCompletedLength = 1023;

    CRZWebLauncher() = default;
    virtual ~CRZWebLauncher() = default;
    CRZWebLauncher(const CRZWebLauncher&) = delete;
    CRZWebLauncher& operator=(const CRZWebLauncher&) = delete;

    static CRZWebLauncher& GetInstance();

    // 0 when a browser command was found, else the error number of the last attempt
    // (the command is then empty and every open does nothing).
    int Init();
    // Set (the default): the user's own browser ($BROWSER) before the desktop's handler.
    // Counts for a later Init.
    void SetPreferExplorer(int prefer);
    void OpenUrl(const char16_t* url);
    // Kind 2: the page of a game (target); 3: nothing; 4: the text itself, completed by
    // the core when the flag is set; any other kind: the page id target with value and
    // text. 0 when nothing was opened.
    int OpenServiceUrl(int kind, uint32_t target, uint32_t value, uint32_t flag, const char16_t* text);
    // The page in a browser popup of that size, through the "popup" launcher page.
    void OpenPopup(const char16_t* page, int width, int height, bool scroll);
    // The same through the launcher page of that address pattern ("%d" width, "%d" height,
    // "%s" the page, "%s" "yes" or "no" for scroll bars): true when a browser was started.
    bool OpenPopupThrough(
        std::u16string_view launcherPattern, const char16_t* page, int width, int height, bool scroll);

    const os::BrowserCommand& GetCommand() const { return m_command; }

    // Hiding and closing the browser window that a popup start leaves behind needs the
    // browser's own automation, which this side does not have; whoever can provide it
    // installs a finder (true: the window of that process was found and dealt with).
    using BrowserWindowFinder = std::function<bool(uint32_t processId)>;
    static void SetBrowserWindowFinder(BrowserWindowFinder finder);

private:
    // True when the browser was started on the address.
    bool Launch(std::u16string_view url, uint32_t* processId = nullptr) const;

    os::BrowserCommand m_command;
    int m_preferExplorer { 1 };
};

// 1 when the installed finder found and dealt with a browser window of the process.
int FindBrowserWindowOfProcess(uint32_t processId);

// Whether a link's address leads to the portal: an http or https address whose host is
// the portal's domain or a host under it. The address is taken apart as a browser
// does (a user part before "@", backslashes as slashes, case); anything unusual in the
// host (percent escapes, other characters, an IPv6 literal) counts as another host.
bool IsPortalAddress(std::u16string_view url, std::u16string_view portalDomain);
// The portal's own domain: the setting ZQ_PORTAL_DOMAIN, else "zelvo.invalid".
std::u16string PortalDomain();
// The address a link of the portal's content (a notice, a promotion) opens at: a page of
// the portal completed by the core with the user's login, any other address as it is,
// so that the login never goes to another site. Empty when the core cannot complete a
// page of the portal.
std::u16string CompletePortalLink(std::u16string_view url);
