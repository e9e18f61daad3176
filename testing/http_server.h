#pragma once

#include "testing/test_support.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zqtest {

// What the server answers on one path.
struct HttpReply {
    int status { 200 };
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds delay { 0 }; // before the answer starts
    bool neverAnswer { false }; // keep the connection open, silent, until the server stops
};

// One request as the server read it.
struct HttpRecord {
    std::string method;
    std::string path; // without the query
    std::string query; // after '?', without it
    std::vector<std::pair<std::string, std::string>> headers;
    std::map<std::string, std::string> cookies; // from the Cookie headers
    std::string body;

    // The first header of that name (any case), else empty.
    std::string Header(std::string_view name) const;
};

// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for tests of every
// download. Each connection gets one answer and is closed. Unknown paths answer
// 404 with the body "not found". Every wait inside is bounded, and the destructor
// ends every connection, silent ones included.
class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRecord&)>;

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t Port() const { return m_port; }
    std::string HostPort() const; // "127.0.0.1:PORT"
    std::string Url(std::string_view path) const; // "http://127.0.0.1:PORT" + path

    // Routes match the path exactly (the query is not part of it).
    void Route(const std::string& path, HttpReply reply);
    void Route(const std::string& path, Handler handler);
    // Answers every path that has no route of its own.
    void RouteOthers(Handler handler);

    std::vector<HttpRecord> Requests() const;
    // Waits until at least that many requests were read; false after the time-out.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = kHangCeiling) const;

private:
    void AcceptLoop();
    void Serve(int fd);

    int m_listen { -1 };
    uint16_t m_port { 0 };
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_stopping { false };
    std::map<std::string, Handler> m_routes;
    Handler m_others;
    std::vector<HttpRecord> m_requests;
    std::vector<int> m_open; // connection sockets, shut down when stopping
    // One thread per connection; those that have ended are joined as new ones come, so
    // that a server that runs for hours (the demo's portal host) does not gather them.
    struct Connection {
        std::thread thread;
        std::shared_ptr<bool> done;
    };
    std::vector<Connection> m_connections;
    std::thread m_acceptor;
};

} // namespace zqtest
