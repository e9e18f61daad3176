// Loading the web engine's module, and our own schemes, which outlive no engine and may
// come before it.

#include "os/web/web_engine.h"

#include "os/base/process.h"
#include "os/display/gtk_thread.h"
#include "os/web/web_view_testing.h"

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>

namespace os {

namespace {

// Names the engine keeps for itself, which a scheme of ours may not take.
constexpr const char* kReservedSchemes[]
    = { "http", "https", "about", "data", "blob", "file", "ftp", "javascript", "ws", "wss", "resource", "webkit" };

struct SchemeTable {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const WebSchemeHandler>, std::less<>> handlers;
    bool engineStarted { false };
};

SchemeTable& Schemes()
{
    static auto* table = new SchemeTable; // lives to the end, past every static destructor
    return *table;
}

// The module lies beside this library, wherever the program runs from: a path of our
// own, never one the environment names.
std::filesystem::path ModulePath()
{
    const std::filesystem::path folder = OsLibraryFolder();
    return folder.empty() ? folder : folder / ZQ_WEB_ENGINE_MODULE;
}

struct Loaded {
    WebEngine* engine { nullptr };
    std::string error;
};

const Loaded& Load()
{
    static const Loaded loaded = [] {
        Loaded result;
        const std::filesystem::path path = ModulePath();
        if (path.empty()) {
            result.error = "the web engine's folder is unknown";
            return result;
        }
        // Never unloaded: views, callbacks and the engine's threads live in it to the end.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!module) {
            const char* reason = dlerror();
            result.error = std::string("the web engine could not be loaded: ") + (reason ? reason : path.string());
            return result;
        }
        auto* entry = reinterpret_cast<WebEngine* (*)()>(dlsym(module, kWebEngineEntry));
        result.engine = entry ? entry() : nullptr;
        if (!result.engine)
            result.error = "the web engine's module has no engine";
        return result;
    }();
    return loaded;
}

std::atomic<WebEngine*> g_loaded { nullptr };

} // namespace

WebEngine* LoadWebEngine(std::string* error)
{
    const Loaded& loaded = Load();
    if (!loaded.engine && error)
        *error = loaded.error;
    g_loaded.store(loaded.engine, std::memory_order_release);
    return loaded.engine;
}

WebEngine* LoadedWebEngine()
{
    return g_loaded.load(std::memory_order_acquire);
}

std::shared_ptr<const WebSchemeHandler> FindWebScheme(std::string_view scheme)
{
    SchemeTable& table = Schemes();
    std::lock_guard lock(table.lock);
    auto it = table.handlers.find(scheme);
    return it == table.handlers.end() ? nullptr : it->second;
}

std::vector<std::string> StartWebSchemes()
{
    SchemeTable& table = Schemes();
    std::lock_guard lock(table.lock);
    table.engineStarted = true;
    std::vector<std::string> names;
    for (const auto& [name, handler] : table.handlers)
        names.push_back(name);
    return names;
}

bool RegisterWebScheme(std::string_view scheme, WebSchemeHandler handler)
{
    if (scheme.empty() || !handler || !(scheme[0] >= 'a' && scheme[0] <= 'z'))
        return false;
    for (const char c : scheme) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return false;
    }
    const std::string name(scheme);
    if (std::ranges::find(kReservedSchemes, name) != std::end(kReservedSchemes))
        return false;
    bool started = false;
    {
        SchemeTable& table = Schemes();
        std::lock_guard lock(table.lock);
        table.handlers[name] = std::make_shared<const WebSchemeHandler>(std::move(handler));
        started = table.engineStarted;
    }
    // Once started, the engine is loaded.
    if (started)
        gtk::RunOnGtkThread([name] { LoadedWebEngine()->AddScheme(name); });
    return true;
}

namespace webtest {

std::vector<std::u16string> PopupAddresses()
{
    WebEngine* engine = LoadedWebEngine();
    return engine ? engine->PopupAddresses() : std::vector<std::u16string> {};
}

void ClosePopups()
{
    if (WebEngine* engine = LoadedWebEngine())
        engine->ClosePopups();
}

std::vector<std::u16string> ShownViewMenu()
{
    WebEngine* engine = LoadedWebEngine();
    return engine ? engine->ShownViewMenu() : std::vector<std::u16string> {};
}

void CloseViewMenus()
{
    if (WebEngine* engine = LoadedWebEngine())
        engine->CloseViewMenus();
}

} // namespace webtest

} // namespace os
