#include "os/base/paths.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

namespace fs = std::filesystem;

fs::path Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path();
}

fs::path Home()
{
    fs::path home = Env("HOME");
    return home.empty() ? fs::path("/tmp") : home;
}

fs::path XdgOr(const char* name, const char* fallbackUnderHome)
{
    fs::path value = Env(name);
    return value.empty() ? Home() / fallbackUnderHome : value;
}

} // namespace

fs::path UserFolderPath(UserFolder folder)
{
    const fs::path redirected = Env("ZQ_HOME");
    if (!redirected.empty()) {
        switch (folder) {
        case UserFolder::Data: return redirected / "data/zelvoquil";
        case UserFolder::SharedData: return redirected / "data/zelvo";
        case UserFolder::Config: return redirected / "config/zelvoquil";
        case UserFolder::Autostart: return redirected / "config/autostart";
        case UserFolder::Cache: return redirected / "cache/zelvoquil";
        case UserFolder::Documents: return redirected / "Documents";
        case UserFolder::Desktop: return redirected / "Desktop";
        case UserFolder::Temp: return redirected / "tmp";
        case UserFolder::CommonData: return redirected / "data";
        case UserFolder::Programs: return redirected / "programs";
        case UserFolder::Runtime: return redirected / "run/zelvoquil";
        }
    }
    switch (folder) {
    case UserFolder::Data: return XdgOr("XDG_DATA_HOME", ".local/share") / "zelvoquil";
    case UserFolder::SharedData: return XdgOr("XDG_DATA_HOME", ".local/share") / "zelvo";
    case UserFolder::Config: return XdgOr("XDG_CONFIG_HOME", ".config") / "zelvoquil";
    case UserFolder::Autostart: return XdgOr("XDG_CONFIG_HOME", ".config") / "autostart";
    case UserFolder::Cache: return XdgOr("XDG_CACHE_HOME", ".cache") / "zelvoquil";
    case UserFolder::Documents: return XdgOr("XDG_DOCUMENTS_DIR", "Documents");
    case UserFolder::Desktop: return XdgOr("XDG_DESKTOP_DIR", "Desktop");
    case UserFolder::CommonData: return XdgOr("XDG_DATA_HOME", ".local/share");
    case UserFolder::Programs: return Home() / ".local/lib";
    case UserFolder::Temp: {
        fs::path tmp = Env("TMPDIR");
        return tmp.empty() ? fs::path("/tmp") : tmp;
    }
    case UserFolder::Runtime: {
        fs::path run = Env("XDG_RUNTIME_DIR");
        if (!run.empty())
            return run / "zelvoquil";
        fs::path tmp = Env("TMPDIR");
        return (tmp.empty() ? fs::path("/tmp") : tmp) / ("zelvoquil-" + std::to_string(::getuid()));
    }
    }
    return {};
}

fs::path EnsureUserFolder(UserFolder folder)
{
    fs::path path = UserFolderPath(folder);
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return path;
    fs::create_directories(path, ec);
    if (!fs::is_directory(path, ec))
        return {};
    if (folder != UserFolder::Temp)
        ::chmod(path.c_str(), 0700);
    return path;
}

} // namespace os
