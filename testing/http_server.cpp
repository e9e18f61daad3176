#include "testing/http_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zqtest {

namespace {

constexpr size_t kMaxRequestBytes = 1 << 20;
constexpr int kReadTimeoutMs = 10'000;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Reads until the predicate is met, the peer closes, or nothing arrives for a while.
bool ReadMore(int fd, std::string& buffer)
{
    pollfd p { fd, POLLIN, 0 };
    if (poll(&p, 1, kReadTimeoutMs) <= 0)
        return false;
    char chunk[4096];
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0)
        return false;
    buffer.append(chunk, static_cast<size_t>(got));
    return buffer.size() <= kMaxRequestBytes;
}

bool SendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool ParseRequest(std::string& buffer, int fd, HttpRecord& record)
{
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(fd, buffer))
            return false;
    std::string_view head(buffer.data(), headEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    if (space1 == std::string_view::npos || space2 == std::string_view::npos)
        return false;
    record.method = std::string(requestLine.substr(0, space1));
    const std::string_view target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    const size_t question = target.find('?');
    record.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos)
        record.query = std::string(target.substr(question + 1));

    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        const std::string_view line = head.substr(0, lineEnd);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name(Trim(line.substr(0, colon)));
        std::string value(Trim(line.substr(colon + 1)));
        if (EqualNoCase(name, "Cookie")) {
            std::string_view rest = value;
            while (!rest.empty()) {
                const size_t semicolon = rest.find(';');
                const std::string_view pair = Trim(rest.substr(0, semicolon));
                const size_t equals = pair.find('=');
                if (equals != std::string_view::npos)
                    record.cookies[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
                rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
            }
        }
        record.headers.emplace_back(std::move(name), std::move(value));
    }

    const std::string length = record.Header("Content-Length");
    const size_t bodyBytes = length.empty() ? 0 : std::stoul(length);
    if (bodyBytes > kMaxRequestBytes)
        return false;
    const size_t bodyStart = headEnd + 4;
    while (buffer.size() < bodyStart + bodyBytes)
        if (!ReadMore(fd, buffer))
            return false;
    record.body = buffer.substr(bodyStart, bodyBytes);
    return true;
}

} // namespace

std::string HttpRecord::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (EqualNoCase(key, name))
            return value;
    return {};
}

HttpServer::HttpServer()
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listen, 64) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("test HTTP server: cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        for (int fd : m_open)
            shutdown(fd, SHUT_RDWR);
    }
    m_changed.notify_all();
    shutdown(m_listen, SHUT_RDWR);
    m_acceptor.join();
    for (Connection& connection : m_connections)
        connection.thread.join();
    close(m_listen);
}

std::string HttpServer::HostPort() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string HttpServer::Url(std::string_view path) const
{
    return "http://" + HostPort() + std::string(path);
}

void HttpServer::Route(const std::string& path, HttpReply reply)
{
    Route(path, [reply](const HttpRecord&) { return reply; });
}

void HttpServer::Route(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_routes[path] = std::move(handler);
}

void HttpServer::RouteOthers(Handler handler)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_others = std::move(handler);
}

std::vector<HttpRecord> HttpServer::Requests() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

bool HttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, timeout, [&] { return m_requests.size() >= count; });
}

void HttpServer::AcceptLoop()
{
    for (;;) {
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping) {
            if (fd >= 0)
                close(fd);
            return;
        }
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (*it->done) {
                it->thread.join(); // it has left Serve: only its return is left
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
        m_open.push_back(fd);
        auto done = std::make_shared<bool>(false);
        m_connections.push_back({ std::thread([this, fd, done] {
                                     Serve(fd);
                                     std::lock_guard<std::mutex> hold(m_lock);
                                     *done = true;
                                 }),
            done });
    }
}

void HttpServer::Serve(int fd)
{
    std::string buffer;
    HttpRecord record;
    if (ParseRequest(buffer, fd, record)) {
        Handler handler;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_requests.push_back(record);
            const auto route = m_routes.find(record.path);
            if (route != m_routes.end())
                handler = route->second;
            else
                handler = m_others;
        }
        m_changed.notify_all();
        HttpReply reply = handler ? handler(record) : HttpReply { 404, {}, "not found" };

        std::unique_lock<std::mutex> hold(m_lock);
        const bool stopped = reply.neverAnswer ? (m_changed.wait(hold, [&] { return m_stopping; }), true)
                                               : m_changed.wait_for(hold, reply.delay, [&] { return m_stopping; });
        hold.unlock();
        if (!stopped) {
            std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
            bool haveLength = false;
            for (const auto& [name, value] : reply.headers) {
                out += name + ": " + value + "\r\n";
                haveLength = haveLength || EqualNoCase(name, "Content-Length");
            }
            if (!haveLength)
                out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            if (record.method != "HEAD")
                out += reply.body;
            SendAll(fd, out);
        }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    std::erase(m_open, fd);
    shutdown(fd, SHUT_WR);
    close(fd);
}

} // namespace zqtest
