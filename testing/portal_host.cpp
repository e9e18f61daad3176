#include "testing/portal_host.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>

namespace zqtest {

namespace {

namespace fs = std::filesystem;

// The largest file served: the site holds small pages, lists and pictures.
constexpr uintmax_t kMaxFileBytes = 4 * 1024 * 1024;
constexpr std::string_view kPicturesPrefix = "pictures/";
constexpr std::string_view kHostToken = "{host}";

struct FileKind {
    std::string_view extension;
    std::string_view contentType;
    bool text;
};
constexpr FileKind kFileKinds[] = {
    { ".html", "text/html; charset=utf-8", true },
    { ".xml", "text/xml; charset=utf-8", true },
    { ".txt", "text/plain; charset=utf-8", true },
    { ".css", "text/css; charset=utf-8", true },
    { ".js", "text/javascript; charset=utf-8", true },
    { ".png", "image/png", false },
};

const FileKind* KindOf(const fs::path& file)
{
    const std::string extension = file.extension().string();
    for (const FileKind& kind : kFileKinds)
        if (kind.extension == extension)
            return &kind;
    return nullptr;
}

// A route's path: absolute, of the characters an address path holds, no "." or ".."
// segments and no query.
bool IsRoutePath(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    for (char c : path) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("/._-~").find(c) != std::string_view::npos;
        if (!ok)
            return false;
    }
    return path.find("/./") == std::string_view::npos && path.find("/../") == std::string_view::npos
        && !path.ends_with("/.") && !path.ends_with("/..");
}

// A file name of the table: relative, without "." or ".." parts.
bool IsSiteFile(const fs::path& file)
{
    if (file.empty() || file.is_absolute())
        return false;
    for (const fs::path& part : file)
        if (part == "." || part == ".." || part.empty())
            return false;
    return true;
}

std::string WithHost(std::string body, const std::string& host)
{
    for (size_t at = body.find(kHostToken); at != std::string::npos; at = body.find(kHostToken, at + host.size()))
        body.replace(at, kHostToken.size(), host);
    return body;
}

HttpReply Reply(const PortalSite::Page& page, const std::string& host)
{
    HttpReply reply;
    reply.headers = { { "Content-Type", page.contentType }, { "Cache-Control", "no-cache" } };
    reply.body = page.text ? WithHost(page.body, host) : page.body;
    return reply;
}

} // namespace

bool PortalSite::Load(const fs::path& content, const fs::path& pictures, std::string& error)
{
    m_pages.clear();
    const fs::path table = content / "site.txt";
    std::ifstream in(table);
    if (!in) {
        error = table.string() + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = table.string() + ":" + std::to_string(number) + ": ";
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string path, name, extra;
        if (!(words >> path))
            continue;
        if (!(words >> name) || (words >> extra)) {
            error = where + "expected <path> <file>";
            return false;
        }
        Page page;
        page.prefix = path.ends_with('*');
        page.path = page.prefix ? path.substr(0, path.size() - 1) : path;
        if (!IsRoutePath(page.path)) {
            error = where + "\"" + path + "\" is no address path";
            return false;
        }
        const bool picture = name.starts_with(kPicturesPrefix);
        const fs::path relative = picture ? fs::path(name.substr(kPicturesPrefix.size())) : fs::path(name);
        const FileKind* kind = KindOf(relative);
        if (!IsSiteFile(relative) || !kind) {
            error = where + "\"" + name + "\" is no file the site serves";
            return false;
        }
        const fs::path file = (picture ? pictures : content) / relative;
        std::error_code sizeError;
        const uintmax_t size = fs::file_size(file, sizeError);
        std::ifstream data(file, std::ios::binary);
        if (sizeError || size > kMaxFileBytes || !data) {
            error = where + file.string() + " cannot be read";
            return false;
        }
        page.body.assign(std::istreambuf_iterator<char>(data), {});
        page.contentType = kind->contentType;
        page.text = kind->text;
        m_pages.push_back(std::move(page));
    }
    return true;
}

void PortalSite::Mount(HttpServer& server) const
{
    const std::string host = server.HostPort();
    std::vector<Page> prefixes;
    for (const Page& page : m_pages) {
        if (page.prefix)
            prefixes.push_back(page);
        else
            server.Route(page.path, Reply(page, host));
    }
    // The longest prefix first.
    std::stable_sort(
        prefixes.begin(), prefixes.end(), [](const Page& a, const Page& b) { return a.path.size() > b.path.size(); });
    server.RouteOthers([prefixes = std::move(prefixes), host](const HttpRecord& request) {
        for (const Page& page : prefixes)
            if (request.path.starts_with(page.path))
                return Reply(page, host);
        return HttpReply { 404, { { "Content-Type", "text/plain; charset=utf-8" } }, "not found" };
    });
}

std::vector<std::pair<std::string, std::string>> PortalSettings(const HttpServer& server)
{
    const std::string site = server.Url("");
    return {
        // The hosts of the portal's sites (shell/url_table.h, client/region_table.h) ...
        { "ZQ_PLATFORM_URL", site },
        { "ZQ_WEB_URL", site },
        { "ZQ_HELP_URL", site },
        { "ZQ_GUILD_URL", site },
        { "ZQ_LOGIN_URL", site },
        { "ZQ_EVENT_POPUP_URL", server.Url("/quil/eventpopup.html") },
        { "ZQ_EVENT_CHECK_URL", server.Url("/quil/eventcheck.html") },
        // ... which are the portal's own: its links are completed by the core.
        { "ZQ_PORTAL_DOMAIN", "127.0.0.1" },
        // The stand-in core plays the portal's part (core/demo_session.cpp).
        { "ZQ_CORE_DEMO_SESSION", "1" },
    };
}

} // namespace zqtest
