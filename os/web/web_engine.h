#pragma once

// The web engine, for os/web's own files. WebKitGTK and what it brings (its JavaScript
// runtime, its network and media libraries) weigh tens of megabytes, so the program does
// not link them: they live in a module of our own beside libzq_os.so, which the first
// web view loads. The module answers through this interface and stays loaded to the end.

#include "os/web/web_view.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace os {

class WebEngine {
public:
    // Any thread: the GTK side of a new view, not started yet.
    virtual std::shared_ptr<WebView::Core> NewView() = 0;
    // On the GTK thread, once the engine runs: a scheme registered since it started.
    virtual void AddScheme(const std::string& scheme) = 0;

    // For tests (os/web/web_view_testing.h), on any thread.
    virtual std::vector<std::u16string> PopupAddresses() = 0;
    virtual void ClosePopups() = 0;
    virtual std::vector<std::u16string> ShownViewMenu() = 0;
    virtual void CloseViewMenus() = 0;

protected:
    ~WebEngine() = default; // never deleted: the module stays
};

// Loads the module once (any thread); later calls give the first answer. Null, with a
// one-line reason, when it cannot be loaded.
WebEngine* LoadWebEngine(std::string* error = nullptr);
// The engine once loaded, else null.
WebEngine* LoadedWebEngine();

// Our own schemes, kept in the program so that they can be registered before the engine
// is loaded. The handler of a scheme, or null.
std::shared_ptr<const WebSchemeHandler> FindWebScheme(std::string_view scheme);
// The engine starts (on the GTK thread): every scheme registered so far; those that come
// later reach it through WebEngine::AddScheme.
std::vector<std::string> StartWebSchemes();

} // namespace os

// The module's one entry: its engine (made on the first call).
extern "C" os::WebEngine* ZqWebEngine();
inline constexpr char kWebEngineEntry[] = "ZqWebEngine";
