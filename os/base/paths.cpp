#include "os/base/paths.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

namespace fs = std::filesystem;

// A folder named by the environment; a relative one counts as unset, so that no user
// folder ever depends on the working folder.
fs::path Env(const char* name)
{
    const char* value = std::getenv(name);
    const fs::path path = value ? fs::path(value) : fs::path();
    return path.is_absolute() ? path : fs::path();
}

fs::path TempRoot()
{
    const fs::path tmp = Env("TMPDIR");
    return tmp.empty() ? fs::path("/tmp") : tmp;
}

fs::path Home()
{
    fs::path home = Env("HOME");
    if (home.empty()) {
        const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
        passwd entry {};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            home = fs::path(found->pw_dir);
    }
    // Without a home of its own the user still gets a folder that is his alone.
    return home.is_absolute() ? home : TempRoot() / ("zelvoquil-home-" + std::to_string(::getuid()));
}

fs::path XdgOr(const char* name, const char* fallbackUnderHome)
{
    fs::path value = Env(name);
    return value.empty() ? Home() / fallbackUnderHome : value;
}

std::mutex g_testHomeLock;
fs::path g_testHome; // guarded by g_testHomeLock

} // namespace

fs::path RedirectedHome()
{
    {
        std::lock_guard lock(g_testHomeLock);
        if (!g_testHome.empty())
            return g_testHome;
    }
    const char* home = std::getenv("ZQ_HOME");
    return home ? fs::path(home) : fs::path();
}

void SetHomeForTesting(const fs::path& home)
{
    std::lock_guard lock(g_testHomeLock);
    g_testHome = home;
}

fs::path UserFolderPath(UserFolder folder)
{
    fs::path redirected;
    if (const fs::path home = RedirectedHome(); !home.empty()) {
        std::error_code ec;
        redirected = fs::absolute(home, ec);
    }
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
    case UserFolder::Temp: return TempRoot();
    case UserFolder::Runtime: {
        fs::path run = Env("XDG_RUNTIME_DIR");
        if (!run.empty())
            return run / "zelvoquil";
        return TempRoot() / ("zelvoquil-" + std::to_string(::getuid()));
    }
    }
    // Not a folder we know: the per-user data folder rather than a relative path.
    return UserFolderPath(UserFolder::Data);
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

bool MakePrivateFolders(const fs::path& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !MakePrivateFolders(parent))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || fs::is_directory(folder, ec);
}

} // namespace os
