#pragma once

// The embedded web view. Each view is a child window of ours, placed in its parent's
// coordinates, backed by a WebKitGTK view that lives on the GTK thread. Its owner (a
// control on a UI thread) creates it and drives it from that thread only; whatever
// the view learns (load finished, titles, context menus, new windows, script results)
// comes back on that thread, through the view's window, so that nothing is delivered
// once the view is destroyed.
//
// On the desktop display the web view sits inside the top-level window's GTK window.
// Under the headless display it renders off screen and its window paints the picture,
// so that a snapshot shows it. Either way it needs a connection to an X server: with
// none, Create fails.
//
// Pages are untrusted. They cannot read files, run plugins or download, their own
// scripts run only where the owner enables them, and they reach the program only
// through the requests of WebViewClient. Our own document operations run in a script
// world of their own, out of the page's reach. All views of the process share one web
// content process; the engine starts with the first view.

#include "os/ui/window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Where a context menu was asked for; the most specific one counts (a selection, then
// an image, a link, an editable field, else the page).
enum class WebMenuContext : uint8_t { Page, Image, Link, Editable, Selection };
inline constexpr size_t kWebMenuContextCount = 5;

// What a view does when a context menu is asked for.
enum class WebMenuAction : uint8_t {
    ViewMenu, // the view's own menu
    Nothing, // no menu
    AskOwner, // no menu of the view's; the owner hears of it (WebViewClient::OnContextMenu)
};

struct WebMenuPolicy {
    std::array<WebMenuAction, kWebMenuContextCount> actions {}; // by WebMenuContext; all ViewMenu

    WebMenuAction For(WebMenuContext context) const { return actions[static_cast<size_t>(context)]; }
    void Set(WebMenuContext context, WebMenuAction action) { actions[static_cast<size_t>(context)] = action; }
};

enum class NewWindowAnswer : uint8_t {
    Cancel, // nothing opens (the owner may open the address itself)
    Allow, // the view opens the page in a window of its own
};

enum class NavigationAnswer : uint8_t {
    Allow, // the view loads the page
    Cancel, // the view stays as it is (the owner may open the address elsewhere)
};

// A page about to load in the view or in one of its frames.
struct WebNavigation {
    std::u16string url;
    bool linkClicked { false }; // the user followed a link (not a script, a redirect or the owner)
};

// The owner's side of a view; every call comes on the owner's thread, only while the
// view exists. It must outlive the view.
class WebViewClient {
public:
    virtual ~WebViewClient() = default;
    // A page asks for a new window (a link with a target, a script): the address.
    virtual NewWindowAnswer OnNewWindow(const std::u16string& /*url*/) { return NewWindowAnswer::Cancel; }
    // A context menu the policy leaves to the owner; the point in screen coordinates.
    virtual void OnContextMenu(WebMenuContext /*context*/, Point /*screen*/) { }
    virtual void OnTitleChanged(const std::u16string& /*title*/) { }
    // The page asks to close its window (a script's window.close()).
    virtual void OnCloseRequested() { }
    // The page asks for another outer width or height of its window (a script's resizeTo
    // or resizeBy), in CSS pixels; each dimension that differs from its last request is
    // told, the width first.
    virtual void OnWindowSetWidth(int /*width*/) { }
    virtual void OnWindowSetHeight(int /*height*/) { }
    // A navigation or an HTML text finished loading, or failed (the view then stays as
    // it was: no error page).
    virtual void OnLoadFinished(const std::u16string& /*url*/, bool /*succeeded*/) { }
    // Asked before every load in the view and its frames (links, forms, scripts,
    // redirects, the owner's own Navigate) when the owner's options ask for it; the load
    // waits for the answer. Addresses the view never loads (other schemes) are refused
    // before they are asked about.
    virtual NavigationAnswer OnNavigation(const WebNavigation& /*navigation*/) { return NavigationAnswer::Allow; }
};

// One cell of a table row.
struct WebTableCell {
    std::u16string html; // its inner HTML (text in it escaped by the caller)
    std::u16string style; // CSS declarations for its style ("padding-left:10px"); empty: none
    std::u16string background; // its background colour ("#F5FAE7"); empty: none
};

// The document's scrolling: the body's (the viewport's) scroll height, client height
// and scroll top, in CSS pixels.
struct WebScrollMetrics {
    int scrollHeight { 0 };
    int clientHeight { 0 };
    int scrollTop { 0 };
};

struct WebScriptResult {
    bool ok { false }; // it ran without throwing
    std::u16string value; // a string as it is; null and undefined empty; other values as JSON
    std::u16string error; // what it threw, when not ok
};

struct WebViewOptions {
    bool pageScripts { false }; // the page's own JavaScript (script elements, handlers, javascript: links)
    bool askNavigations { false }; // every load waits for WebViewClient::OnNavigation
    WebMenuPolicy menus;
    bool visible { true };
};

class WebView {
public:
    // On the owner's thread: a view at the rectangle (the parent's coordinates), the
    // parent being a top-level window or a child of one. Null, with a one-line reason,
    // when no web view can be made (no X display).
    static std::unique_ptr<WebView> Create(WindowId parent, const Rect& rect, WebViewClient* client,
        const WebViewOptions& options = {}, std::string* error = nullptr);
    // Destroys the view; nothing more reaches the client, and answers still on their
    // way are dropped.
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // The view's child window: where the view is, and where its deliveries queue.
    WindowId Window() const { return m_window; }

    // Loads an http, https or about address (others are refused: false).
    bool Navigate(std::u16string_view url);
    // Loads the page from a text; the base address resolves its relative links.
    void LoadHtml(std::u16string_view html, std::u16string_view baseUrl = u"about:blank");
    // Runs a script in the page's own world (even when the page's scripts are off); the
    // value of its last statement comes back on this thread.
    void RunScript(std::u16string_view script, std::function<void(const WebScriptResult&)> done = {});

    // Document operations. Each runs in order with the others and the scripts; one
    // whose element is missing does nothing.
    // Appends a row with the cells at the end of the table with the id.
    void AppendTableRow(std::u16string_view tableId, const std::vector<WebTableCell>& cells);
    // Replaces the element with the id, itself included, by the HTML.
    void SetOuterHtml(std::u16string_view id, std::u16string_view html);
    void SetInnerHtml(std::u16string_view id, std::u16string_view html);
    void ReadScrollMetrics(std::function<void(const WebScrollMetrics&)> done);
    void SetScrollTop(int top);
    // The body's "scroll" attribute: "no" hides the scroll bars, "yes" or "auto" (or
    // none) shows them as needed. Read as empty when the body has none.
    void ReadBodyScroll(std::function<void(const std::u16string&)> done);
    void SetBodyScroll(std::u16string_view value);
    // Copies the selected text to the clipboard.
    void CopySelection();

    void Show();
    void Hide();
    // The parent's coordinates.
    void Move(const Rect& rect);
    void SetMenuPolicy(const WebMenuPolicy& policy);

    // Calls back once the view has drawn what it was asked to do so far; under the
    // headless display, its window then shows that picture.
    void WhenDrawn(std::function<void()> done);

    struct Core; // what the GTK thread keeps of the view

private:
    class Host;
    WebView() = default;
    void CheckThread() const;
    // Runs a function body in our own script world with the arguments (strings or
    // numbers, by name); its result comes to `done` on this thread.
    void CallInOwnWorld(const char* body, std::vector<std::pair<std::string, std::string>> args,
        std::function<void(const WebScriptResult&)> done = {});
    // The view's rectangle in its top-level window, for one in the parent's coordinates.
    Rect PlaceInTopLevel(const Rect& rect) const;

    std::unique_ptr<Host> m_host;
    std::shared_ptr<Core> m_core;
    WindowId m_window { 0 };
    uint32_t m_thread { 0 };
};

// The program's own resources for pages: addresses of the scheme ("zqemo:/smile.gif")
// are answered by the handler with the bytes and their MIME type, or nothing (not
// found). The handler runs on the GTK thread: it must be safe to call from there and
// never wait for a UI thread. Registering again replaces the handler; the first
// registration of a name may come before or after the engine starts. False for names
// that are not a lower-case scheme of our own (letters, digits, '+', '-', '.'), or
// that the engine keeps for itself (http, file, data, ...).
struct WebResource {
    std::string bytes;
    std::string mimeType;
};
using WebSchemeHandler = std::function<std::optional<WebResource>(std::u16string_view path)>;
bool RegisterWebScheme(std::string_view scheme, WebSchemeHandler handler);

} // namespace os
