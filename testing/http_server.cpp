#include "testing/http_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace zqtest {

namespace {

constexpr size_t kMaxRequestBytes = 1 << 20;
// How long the accepting thread rests when it cannot take a connection (out of
// descriptors, say) and has none to close for room.
constexpr std::chrono::milliseconds kAcceptRest { 50 };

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
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

using Clock = std::chrono::steady_clock;

// When a request must have arrived, and the longest pause within it.
struct RequestTimes {
    Clock::time_point deadline;
    std::chrono::milliseconds pause;
};

// Reads what arrives next; false when the peer closes, nothing arrives for the pause, the
// request's time is up or it grew too large.
bool ReadMore(int fd, std::string& buffer, const RequestTimes& times)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(times.deadline - Clock::now());
    if (left.count() <= 0)
        return false;
    pollfd p { fd, POLLIN, 0 };
    if (poll(&p, 1, static_cast<int>(std::min(left, times.pause).count())) <= 0)
        return false;
    char chunk[4096];
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0)
        return false;
    buffer.append(chunk, static_cast<size_t>(got));
    return buffer.size() <= kMaxRequestBytes;
}

// Whether the asker has closed its end already: what it sent is read, and the end of it
// follows.
bool HungUp(int fd)
{
    char byte = 0;
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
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

// The body's length as the Content-Length header gives it: decimal digits alone.
std::optional<uint64_t> BodyLength(std::string_view text)
{
    if (text.empty())
        return 0;
    uint64_t length = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, length);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return length;
}

enum class RequestRead {
    Whole,
    Bad, // not a request we can read: answered 400
    Closed, // the peer closed, fell silent or sent too much: no answer
};

RequestRead ParseRequest(std::string& buffer, int fd, HttpRecord& record, const RequestTimes& times)
{
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(fd, buffer, times))
            return RequestRead::Closed;
    std::string_view head(buffer.data(), headEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    if (space1 == std::string_view::npos || space2 == std::string_view::npos)
        return RequestRead::Bad;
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

    // Two lengths that differ leave the body's end in doubt: another reader of the same
    // bytes may take a different request from them.
    std::optional<std::string_view> lengthText;
    for (const auto& [name, value] : record.headers) {
        if (!EqualNoCase(name, "Content-Length"))
            continue;
        if (lengthText && *lengthText != value)
            return RequestRead::Bad;
        lengthText = value;
    }
    const std::optional<uint64_t> bodyBytes = BodyLength(lengthText.value_or(std::string_view()));
    if (!bodyBytes)
        return RequestRead::Bad;
    if (*bodyBytes > kMaxRequestBytes)
        return RequestRead::Closed;
    const size_t bodyStart = headEnd + 4;
    while (buffer.size() < bodyStart + *bodyBytes)
        if (!ReadMore(fd, buffer, times))
            return RequestRead::Closed;
    record.body = buffer.substr(bodyStart, *bodyBytes);
    return RequestRead::Whole;
}

std::string Response(const HttpReply& reply, bool withBody)
{
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    bool haveLength = false;
    for (const auto& [name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
        haveLength = haveLength || EqualNoCase(name, "Content-Length");
    }
    if (!haveLength)
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (withBody)
        out += reply.body;
    return out;
}

// What a kept request costs, near enough.
size_t RecordBytes(const HttpRecord& record)
{
    size_t bytes = sizeof record + record.method.size() + record.path.size() + record.query.size() + record.body.size();
    for (const auto& [name, value] : record.headers)
        bytes += name.size() + value.size();
    return bytes;
}

} // namespace

std::string HttpRecord::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (EqualNoCase(key, name))
            return value;
    return {};
}

LoopbackPort::LoopbackPort()
{
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_fd, 64) != 0
        || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (m_fd >= 0)
            close(m_fd);
        throw std::runtime_error("test HTTP server: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
}

LoopbackPort::~LoopbackPort()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::string LoopbackPort::HostPort() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string LoopbackPort::Url(std::string_view path) const
{
    return "http://" + HostPort() + std::string(path);
}

HttpServer::HttpServer(HttpRecording recording)
    : HttpServer(LoopbackPort {}, recording)
{
}

HttpServer::HttpServer(LoopbackPort&& port, HttpRecording recording)
    : HttpServer(port, recording)
{
}

HttpServer::HttpServer(LoopbackPort& port, HttpRecording recording)
    : m_recording(recording)
{
    if (port.m_fd < 0)
        throw std::logic_error("test HTTP server: the port serves already");
    m_listen = std::exchange(port.m_fd, -1);
    m_port = port.m_port;
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        for (const auto& connection : m_connections)
            if (!connection->done)
                shutdown(connection->fd, SHUT_RDWR);
    }
    m_changed.notify_all();
    shutdown(m_listen, SHUT_RDWR);
    m_acceptor.join();
    // Only the accepting thread changed the list, and it has ended.
    for (const auto& connection : m_connections)
        connection->thread.join();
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

void HttpServer::SetRequestTimes(std::chrono::milliseconds whole, std::chrono::milliseconds pause)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_requestDeadline = whole;
    m_requestPause = pause;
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

void HttpServer::Reset()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_routes.clear();
    m_others = nullptr;
    m_requests.clear();
    m_keptBytes = 0;
    m_requestCount = 0;
}

std::vector<HttpRecord> HttpServer::Requests() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return std::vector<HttpRecord>(m_requests.begin(), m_requests.end());
}

size_t HttpServer::UnheardAnswers() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_unheardAnswers;
}

bool HttpServer::WaitForAnswers(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, timeout, [&] { return m_answers >= count; });
}

bool HttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, timeout, [&] { return m_requestCount >= count; });
}

void HttpServer::Keep(HttpRecord record)
{
    ++m_requestCount;
    if (m_recording != HttpRecording::Keep)
        return;
    m_keptBytes += RecordBytes(record);
    m_requests.push_back(std::move(record));
    while (m_requests.size() > kMaxKeptRequests || (m_requests.size() > 1 && m_keptBytes > kMaxKeptBytes)) {
        m_keptBytes -= RecordBytes(m_requests.front());
        m_requests.pop_front();
    }
}

size_t HttpServer::OpenConnections() const
{
    return static_cast<size_t>(std::count_if(
        m_connections.begin(), m_connections.end(), [](const auto& connection) { return !connection->done; }));
}

bool HttpServer::AnyClosing() const
{
    return std::any_of(m_connections.begin(), m_connections.end(),
        [](const auto& connection) { return connection->closing && !connection->done; });
}

bool HttpServer::MakeRoom()
{
    if (AnyClosing())
        return true;
    for (const auto& connection : m_connections) {
        if (connection->reading && !connection->done) {
            connection->closing = true;
            shutdown(connection->fd, SHUT_RDWR); // its thread sees the end and closes it
            return true;
        }
    }
    return false;
}

void HttpServer::JoinEnded()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if ((*it)->done) {
            (*it)->thread.join(); // it has closed its socket: only its return is left
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpServer::AcceptLoop()
{
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_stopping) {
        JoinEnded();
        if (OpenConnections() >= kMaxConnections) {
            // Full: nothing changes until another program connects. Then the oldest
            // connection still silent goes, or we wait for any to end.
            hold.unlock();
            pollfd p { m_listen, POLLIN, 0 };
            const int ready = poll(&p, 1, -1);
            hold.lock();
            if (ready < 0 || m_stopping)
                continue;
            JoinEnded();
            if (OpenConnections() < kMaxConnections)
                continue;
            MakeRoom();
            m_changed.wait(hold, [&] { return m_stopping || OpenConnections() < kMaxConnections; });
            continue;
        }
        hold.unlock();
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        const int error = errno;
        hold.lock();
        if (m_stopping) {
            if (fd >= 0)
                close(fd);
            return;
        }
        if (fd < 0) {
            if (error == EINTR || error == ECONNABORTED)
                continue;
            // Out of descriptors, or another passing failure: the connection waits in the
            // queue while a silent one makes room, or while we rest.
            if (MakeRoom())
                m_changed.wait(hold, [&] { return m_stopping || !AnyClosing(); });
            else
                m_changed.wait_for(hold, kAcceptRest, [&] { return m_stopping; });
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->deadline = Clock::now() + m_requestDeadline;
        connection->pause = m_requestPause;
        Connection& served = *connection;
        try {
            // Listed below, the connection stays where it is: its thread may use it at once.
            served.thread = std::thread([this, &served] { Serve(served); });
        } catch (const std::system_error&) {
            close(fd); // no thread to serve it: the peer sees it closed
            continue;
        }
        m_connections.push_back(std::move(connection));
    }
}

void HttpServer::Serve(Connection& connection)
{
    std::string buffer;
    HttpRecord record;
    const RequestRead read = ParseRequest(buffer, connection.fd, record, { connection.deadline, connection.pause });
    Handler handler;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        connection.reading = false;
        if (read == RequestRead::Whole) {
            Keep(record);
            const auto route = m_routes.find(record.path);
            if (route != m_routes.end())
                handler = route->second;
            else
                handler = m_others;
        }
    }
    if (read == RequestRead::Whole) {
        m_changed.notify_all();
        HttpReply reply = handler ? handler(record) : HttpReply { 404, {}, "not found" };

        std::unique_lock<std::mutex> hold(m_lock);
        const bool stopped = reply.neverAnswer ? (m_changed.wait(hold, [&] { return m_stopping; }), true)
                                               : m_changed.wait_for(hold, reply.delay, [&] { return m_stopping; });
        if (!stopped && HungUp(connection.fd))
            ++m_unheardAnswers;
        hold.unlock();
        if (!stopped)
            SendAll(connection.fd, Response(reply, record.method != "HEAD"));
        {
            std::lock_guard<std::mutex> counted(m_lock);
            ++m_answers;
        }
    } else if (read == RequestRead::Bad) {
        SendAll(connection.fd, Response(HttpReply { 400, {}, "bad request" }, true));
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        shutdown(connection.fd, SHUT_WR);
        close(connection.fd);
        connection.done = true;
    }
    m_changed.notify_all();
}

} // namespace zqtest
