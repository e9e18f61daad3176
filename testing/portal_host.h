#pragma once

// The demo's portal web host: the pages, lists and pictures that the portal's web hosts
// would serve (the notices, the advertising-toast and hot-clip lists, the news page, the
// pages of the HTML popups and web dialogs), kept in resources/portal/ with the pictures
// drawn into the build, and served on the loopback interface by the HTTP server of the
// tests. scripts/run and scripts/demo start it as `portal_host` beside the program; the
// journeys mount it on their own server.
//
// resources/portal/site.txt lists what is served, one route a line:
//
//   <path> <file>        # the file at that path (the query is not part of the path)
//   <path>* <file>       # the file at every path that begins so, unless another route is longer
//
// A file is read from the content folder, or from the pictures folder when its name
// begins with "pictures/". In the text files (.html, .htm, .xml, .txt, .css, .js) "{host}"
// stands for the server's own address ("127.0.0.1:PORT"), so that lists can name the
// files beside them. Nothing else is served: a path names no file of the disk.
#include "testing/http_server.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zqtest {

class PortalSite {
public:
    // Reads the route table and every file it names; false, with a message naming the
    // line, for a malformed line or a file that cannot be read.
    bool Load(const std::filesystem::path& content, const std::filesystem::path& pictures, std::string& error);
    // Answers the routes on the server (replacing routes of the same paths).
    void Mount(HttpServer& server) const;

    struct Page {
        std::string path; // without a trailing '*'
        bool prefix { false };
        std::string contentType;
        std::string body; // as read; {host} is put in when served
        bool text { false };
    };
    const std::vector<Page>& Pages() const { return m_pages; }

private:
    std::vector<Page> m_pages;
};

// The environment settings that point the program, and the stand-in core's demo session,
// at a portal host served by that server.
std::vector<std::pair<std::string, std::string>> PortalSettings(const HttpServer& server);

} // namespace zqtest
