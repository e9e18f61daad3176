#pragma once

#include "testing/test_support.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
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

// What a server keeps of the requests it reads.
enum class HttpRecording {
    Keep, // the latest ones, for Requests()
    CountOnly, // only their number, for WaitForRequests (a host that serves for hours)
};

// A socket listening on 127.0.0.1 and an ephemeral port that no thread serves yet, for an
// HttpServer to come. Its address can go into the environment while the process still runs
// alone (SetEnv), and a server declared after that setting ends before it is put back:
//
//     zqtest::LoopbackPort port;
//     zqtest::ScopedEnv host("ZQ_WEB_URL", port.HostPort());
//     zqtest::HttpServer web(port);
class LoopbackPort {
public:
    LoopbackPort();
    ~LoopbackPort();
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    uint16_t Port() const { return m_port; }
    std::string HostPort() const; // "127.0.0.1:PORT"
    std::string Url(std::string_view path) const; // "http://127.0.0.1:PORT" + path

private:
    friend class HttpServer;
    int m_fd { -1 }; // -1 once a server took it
    uint16_t m_port { 0 };
};

// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for tests of every
// download. Each connection gets one answer and is closed. Unknown paths answer
// 404 with the body "not found", a request it cannot read (two Content-Length values
// that differ among them) 400. Every wait inside is bounded, and the destructor ends
// every connection, silent ones included.
//
// Any local program may connect, so what it holds is bounded: a request has
// kRequestDeadline from its connection to arrive whole, and a pause of kRequestPause ends
// it sooner; at most kMaxConnections are open at once (while full, the next program that
// connects takes the place of the oldest connection that has not sent its whole request
// yet, or waits for one to end); the latest kMaxKeptRequests requests of at most
// kMaxKeptBytes together are kept. Running out of descriptors only slows it down.
class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRecord&)>;

    static constexpr size_t kMaxConnections = 256;
    static constexpr size_t kMaxKeptRequests = 1000;
    static constexpr size_t kMaxKeptBytes = 16 << 20;
    static constexpr std::chrono::milliseconds kRequestDeadline { 30'000 };
    static constexpr std::chrono::milliseconds kRequestPause { 10'000 };

    explicit HttpServer(HttpRecording recording = HttpRecording::Keep);
    // Serves on that port's socket, which it takes over.
    explicit HttpServer(LoopbackPort& port, HttpRecording recording = HttpRecording::Keep);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t Port() const { return m_port; }
    std::string HostPort() const; // "127.0.0.1:PORT"
    std::string Url(std::string_view path) const; // "http://127.0.0.1:PORT" + path

    // For connections from now on (a test's own): the time a connection has to send its
    // whole request, kRequestDeadline by default, and the longest pause within it,
    // kRequestPause by default.
    void SetRequestTimes(std::chrono::milliseconds whole, std::chrono::milliseconds pause = kRequestPause);

    // Routes match the path exactly (the query is not part of it).
    void Route(const std::string& path, HttpReply reply);
    void Route(const std::string& path, Handler handler);
    // Answers every path that has no route of its own.
    void RouteOthers(Handler handler);
    // Forgets every route and every request read so far: a server that the tests of a
    // program share starts each test so.
    void Reset();

    // The requests kept, oldest first (none with HttpRecording::CountOnly).
    std::vector<HttpRecord> Requests() const;
    // The answers whose asker had hung up before they were sent (it gave up waiting).
    size_t UnheardAnswers() const;
    // Waits until at least that many requests were answered (or their answers given up
    // with the server's stop); false after the time-out.
    bool WaitForAnswers(size_t count, std::chrono::milliseconds timeout = kHangCeiling) const;
    // Waits until at least that many requests were read, kept or not; false after the
    // time-out.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = kHangCeiling) const;

private:
    HttpServer(LoopbackPort&& port, HttpRecording recording);

    // One connection and the thread that serves it; the fields are under m_lock.
    struct Connection {
        int fd { -1 };
        std::chrono::steady_clock::time_point deadline; // for its whole request
        std::chrono::milliseconds pause { kRequestPause }; // the longest within it
        bool reading { true }; // its request not read yet: the first to go when full
        bool closing { false }; // shut down to make room
        bool done { false }; // its socket is closed: only the thread's return is left
        std::thread thread;
    };

    void AcceptLoop();
    void Serve(Connection& connection);
    // With m_lock held.
    void Keep(HttpRecord record);
    size_t OpenConnections() const;
    bool AnyClosing() const;
    // Shuts down the oldest connection still reading its request, unless one is on its
    // way out already; false when there is none to close.
    bool MakeRoom();
    // Joins the threads of the connections that have ended.
    void JoinEnded();

    const HttpRecording m_recording;
    int m_listen { -1 };
    uint16_t m_port { 0 };
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_stopping { false };
    std::chrono::milliseconds m_requestDeadline { kRequestDeadline };
    std::chrono::milliseconds m_requestPause { kRequestPause };
    std::map<std::string, Handler> m_routes;
    Handler m_others;
    size_t m_requestCount { 0 };
    size_t m_unheardAnswers { 0 };
    size_t m_answers { 0 };
    std::deque<HttpRecord> m_requests;
    size_t m_keptBytes { 0 };
    // Oldest first. Only the accepting thread adds and removes them, so that one server
    // that runs for hours (the demo's portal host) does not gather ended threads.
    std::list<std::unique_ptr<Connection>> m_connections;
    std::thread m_acceptor;
};

} // namespace zqtest
