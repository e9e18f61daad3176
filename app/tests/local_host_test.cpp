// The demo's local portal host (testing/portal_host.h) as scripts/run starts it, and the
// loopback server under it, against what any program on the machine may send it.
#include "testing/child_process.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A socket to 127.0.0.1:port, of those type flags; -1 when none could be made.
int OpenSocket(uint16_t port, int flags)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// Connected, or -1.
int Connect(uint16_t port)
{
    return OpenSocket(port, 0);
}

// Connecting, without waiting for it: it may wait in the server's queue, or fail later.
int StartConnecting(uint16_t port)
{
    return OpenSocket(port, SOCK_NONBLOCK);
}

// Sends the bytes and reads until the server closes; nothing when it was not answered
// before the deadline.
std::optional<std::string> Exchange(uint16_t port, const std::string& request, Clock::time_point deadline)
{
    const int fd = Connect(port);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> answer;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        std::string got;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p { fd, POLLIN, 0 };
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char chunk[4096];
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                if (n == 0 && !got.empty())
                    answer = std::move(got);
                break;
            }
            got.append(chunk, static_cast<size_t>(n));
        }
    }
    close(fd);
    return answer;
}

std::optional<std::string> Exchange(uint16_t port, const std::string& request)
{
    return Exchange(port, request, Clock::now() + zqtest::kHangCeiling);
}

// The answer to a GET of the path, asking again while the host drops the connection
// unanswered (as it may drop a silent one to make room), until it answers or hangs.
std::optional<std::string> GetAnswered(uint16_t port, const std::string& path)
{
    const Clock::time_point deadline = Clock::now() + zqtest::kHangCeiling;
    while (Clock::now() < deadline) {
        const Clock::time_point attempt = std::min(deadline, Clock::now() + std::chrono::seconds(5));
        if (std::optional<std::string> answer = Exchange(port, "GET " + path + " HTTP/1.1\r\n\r\n", attempt))
            return answer;
    }
    return std::nullopt;
}

// Whether the condition came true before only a broken run would still be waiting.
bool Eventually(const std::function<bool()>& condition)
{
    const Clock::time_point limit = Clock::now() + zqtest::kHangCeiling;
    while (!condition()) {
        if (Clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// How many connections wait in the queue of the socket listening on the port, for the
// server to take them (/proc/net/tcp); -1 when it is not listed.
long Waiting(uint16_t port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the titles
    while (std::getline(table, line)) {
        // "   0: 0100007F:A3C1 00000000:0000 0A 00000000:00000003 ...": a listener's
        // receive queue is what waits to be taken.
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const size_t colon = local.find(':');
        if (state == "0A" && colon != std::string::npos && std::stoul(local.substr(colon + 1), nullptr, 16) == port)
            return std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return -1;
}

size_t OpenDescriptors(pid_t pid)
{
    std::error_code error;
    size_t count = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

constexpr char kVersionPath[] = "/zelvoquil/install/version.xml"; // a page the site serves

// The portal_host program on the demo site, as scripts/run starts it.
class LocalHostTest : public ::testing::Test {
protected:
    // Starts the host, with no more descriptors than the limit when one is given.
    void StartHost(rlim_t descriptors = 0)
    {
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        const std::string program = (zqtest::BuildDir() / "portal_host").string();
        const std::string content = (zqtest::SourceDir() / "resources" / "portal").string();
        const std::string pictures = (zqtest::BuildDir() / "portal_pictures").string();
        m_pid = zqtest::StartChild({ program, content, pictures }, zqtest::ChildSetup().Dup(out[1], STDOUT_FILENO));
        close(out[1]);
        ASSERT_NE(m_pid, 0) << program;
        if (descriptors) {
            const rlimit limit { descriptors, descriptors };
            ASSERT_EQ(prlimit(m_pid, RLIMIT_NOFILE, &limit, nullptr), 0);
        }
        // Its settings, up to the empty line: the first names its address.
        FILE* settings = fdopen(out[0], "r");
        ASSERT_NE(settings, nullptr);
        char line[512];
        while (std::fgets(line, sizeof line, settings) && line[0] != '\n') {
            const std::string text = line;
            const size_t at = text.find("127.0.0.1:");
            if (!m_port && at != std::string::npos)
                m_port = static_cast<uint16_t>(std::stoi(text.substr(at + 10)));
        }
        std::fclose(settings);
        ASSERT_NE(m_port, 0) << "the host did not start";
    }
    // Ends the host, which must still be there and end as it is told to.
    void StopHost()
    {
        if (m_pid <= 0)
            return;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGTERM);
            ASSERT_EQ(waitpid(m_pid, &status, 0), m_pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        } else {
            ADD_FAILURE() << "the host ended by itself, status " << status;
        }
        m_pid = -1;
        m_port = 0;
    }
    void TearDown() override { StopHost(); }

    pid_t m_pid { -1 };
    uint16_t m_port { 0 };
};

TEST_F(LocalHostTest, ARequestItCannotReadIsAnswered400AndItServesOn)
{
    StartHost();
    const char* const requests[] = {
        "POST /x HTTP/1.1\r\nContent-Length: abc\r\n\r\n",
        "POST /x HTTP/1.1\r\nContent-Length: 184467440737095516160\r\n\r\n", // past 64 bits
        "POST /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
        "POST /x HTTP/1.1\r\nContent-Length: 3 bytes\r\n\r\nabc",
        // Where the body ends is in doubt: a proxy in front may read another request.
        "POST /x HTTP/1.1\r\nContent-Length: 3\r\ncontent-length: 5\r\n\r\nabcde",
        "NONSENSE\r\n\r\n",
    };
    for (const char* request : requests) {
        const std::optional<std::string> answer = Exchange(m_port, request);
        ASSERT_TRUE(answer) << request;
        EXPECT_EQ(answer->rfind("HTTP/1.1 400 ", 0), 0u) << request << " answered " << *answer;
    }
    const std::optional<std::string> same
        = Exchange(m_port, "POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->rfind("HTTP/1.1 ", 0), 0u);
    EXPECT_NE(same->rfind("HTTP/1.1 400 ", 0), 0u) << "the same length twice is one length";
    const std::optional<std::string> page = Exchange(m_port, std::string("GET ") + kVersionPath + " HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->rfind("HTTP/1.1 200 ", 0), 0u);
}

TEST_F(LocalHostTest, ManySlowConnectionsNeitherStopItNorPileUp)
{
    const struct {
        const char* what;
        rlim_t descriptors;
        size_t connections;
    } cases[] = {
        { "a desktop's usual limit, more connections than it allows", 1024, 1100 },
        { "fewer descriptors than the connections it may hold", 64, 300 },
    };
    // Our side holds every connection at once: more descriptors, when the soft limit is
    // lower, given back at the end.
    constexpr rlim_t kOurs = 1400;
    struct Limit {
        rlimit before {};
        ~Limit() { setrlimit(RLIMIT_NOFILE, &before); }
    } limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit.before), 0);
    if (limit.before.rlim_cur < kOurs) {
        if (limit.before.rlim_max < kOurs)
            GTEST_SKIP() << "this process may not open " << kOurs << " descriptors";
        const rlimit more { kOurs, limit.before.rlim_max };
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &more), 0);
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartHost(c.descriptors);
        struct Sockets {
            std::vector<int> fds;
            ~Sockets() { Close(); }
            void Close()
            {
                for (int fd : fds)
                    close(fd);
                fds.clear();
            }
        } slow;
        // Connected and silent, as a program that never sends its request; in batches the
        // queue can hold, so that the host is offered every one.
        constexpr size_t kBatch = 16;
        size_t peak = 0;
        for (size_t i = 0; i < c.connections; ++i) {
            if (i % kBatch == 0) {
                ASSERT_TRUE(Eventually([&] { return Waiting(m_port) == 0; }))
                    << "it stopped taking connections after " << i;
                peak = std::max(peak, OpenDescriptors(m_pid));
            }
            const int fd = StartConnecting(m_port);
            ASSERT_GE(fd, 0);
            slow.fds.push_back(fd);
        }
        ASSERT_TRUE(Eventually([&] { return Waiting(m_port) == 0; }));
        EXPECT_LE(std::max(peak, OpenDescriptors(m_pid)), zqtest::HttpServer::kMaxConnections + 32)
            << "it held them all";
        const std::optional<std::string> during = GetAnswered(m_port, kVersionPath);
        ASSERT_TRUE(during) << "not answered beside them";
        EXPECT_EQ(during->rfind("HTTP/1.1 200 ", 0), 0u);

        slow.Close();
        const std::optional<std::string> after = GetAnswered(m_port, kVersionPath);
        ASSERT_TRUE(after) << "not answered once they closed";
        EXPECT_EQ(after->rfind("HTTP/1.1 200 ", 0), 0u);
        StopHost();
    }
}

// A program that sends its request a byte at a time, each soon enough to keep the
// connection, still has only the request's time: then the server closes on it.
TEST(HttpServerTest, ARequestThatTricklesInEndsAtItsDeadline)
{
    zqtest::HttpServer server;
    server.SetRequestTimes(std::chrono::seconds(1));
    const int fd = Connect(server.Port());
    ASSERT_GE(fd, 0);
    const std::string start = "GET /slow HTTP/1.1\r\nX-Slow: ";
    ASSERT_EQ(send(fd, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
    const Clock::time_point ceiling = Clock::now() + zqtest::kHangCeiling;
    bool closed = false;
    while (!closed && Clock::now() < ceiling) {
        closed = send(fd, "a", 1, MSG_NOSIGNAL) != 1;
        // A byte every fifth of a second, far inside the pause that ends a request.
        pollfd p { fd, POLLIN, 0 };
        if (!closed && poll(&p, 1, 200) > 0) {
            char byte;
            closed = recv(fd, &byte, 1, 0) <= 0;
        }
    }
    close(fd);
    EXPECT_TRUE(closed) << "still connected after " << zqtest::kHangCeiling.count() << " s";
    EXPECT_TRUE(server.Requests().empty());
}

// While the server is full it closes nothing until another program connects; then the
// newcomer takes the place of the oldest connection that has not sent its request.
TEST(HttpServerTest, WhenFullTheNextConnectionTakesTheOldestSilentOnesPlace)
{
    zqtest::HttpServer server;
    // Silent as long as the test needs, however slowly it runs.
    server.SetRequestTimes(zqtest::kHangCeiling, zqtest::kHangCeiling);
    server.Route("/", zqtest::HttpReply { 200, {}, "ok" });
    std::vector<int> silent;
    const auto closeAll = [&] {
        for (const int fd : silent)
            close(fd);
    };
    for (size_t i = 0; i + 1 < zqtest::HttpServer::kMaxConnections; ++i) {
        silent.push_back(Connect(server.Port()));
        ASSERT_GE(silent.back(), 0);
    }
    // The last place: taken in turn after every silent one, and answered.
    const std::optional<std::string> last = Exchange(server.Port(), "GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rfind("HTTP/1.1 200 ", 0), 0u);

    // The oldest is still there: it was full, but nobody else came.
    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    ASSERT_EQ(send(silent[0], request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string answer;
    char chunk[256];
    for (ssize_t n; (n = recv(silent[0], chunk, sizeof chunk, 0)) > 0;)
        answer.append(chunk, static_cast<size_t>(n));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << "the oldest was closed unasked";

    // Full again, and one more comes: the oldest silent one (now the second) makes room.
    close(silent[0]);
    silent.erase(silent.begin());
    for (size_t i = 0; i < 2; ++i) {
        silent.push_back(Connect(server.Port()));
        ASSERT_GE(silent.back(), 0);
    }
    const std::optional<std::string> newcomer = Exchange(server.Port(), "GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(newcomer);
    EXPECT_EQ(newcomer->rfind("HTTP/1.1 200 ", 0), 0u);
    pollfd p { silent[0], POLLIN, 0 };
    EXPECT_EQ(poll(&p, 1, static_cast<int>(std::chrono::milliseconds(zqtest::kHangCeiling).count())), 1);
    EXPECT_LE(recv(silent[0], chunk, sizeof chunk, 0), 0) << "closed for the newcomer";
    closeAll();
}

// A server's address is known before it starts its threads (it goes into the environment
// then), and it serves on that port.
TEST(HttpServerTest, ServesOnThePortKnownBeforeIt)
{
    zqtest::LoopbackPort port;
    const std::string address = port.Url("/x");
    zqtest::HttpServer server(port);
    EXPECT_EQ(server.Url("/x"), address);
    server.Route("/x", zqtest::HttpReply { 200, {}, "served" });
    const std::optional<std::string> answer = Exchange(port.Port(), "GET /x HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->rfind("HTTP/1.1 200 ", 0), 0u);
    EXPECT_NE(answer->find("served"), std::string::npos);
    EXPECT_THROW(zqtest::HttpServer { port }, std::logic_error) << "one server a port";
}

// Tests read what their server was asked; a long run keeps only the latest requests, and a
// host nobody asks keeps none.
TEST(HttpServerTest, KeepsOnlyTheLatestRequestsAndACountingOneNone)
{
    const std::string body((1 << 20) - 4096, 'x');
    const size_t posts = zqtest::HttpServer::kMaxKeptBytes / body.size() + 4;
    const auto post = [&](uint16_t port, size_t number) {
        const std::string request = "POST /upload/" + std::to_string(number)
            + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        const std::optional<std::string> answer = Exchange(port, request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->rfind("HTTP/1.1 404 ", 0), 0u);
    };

    zqtest::HttpServer keeping;
    for (size_t i = 0; i < posts; ++i)
        post(keeping.Port(), i);
    ASSERT_TRUE(keeping.WaitForRequests(posts));
    const std::vector<zqtest::HttpRecord> kept = keeping.Requests();
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size() * body.size(), zqtest::HttpServer::kMaxKeptBytes);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i].path, "/upload/" + std::to_string(posts - kept.size() + i)) << "the latest, in order";
    EXPECT_EQ(kept.back().body, body);

    zqtest::HttpServer counting(zqtest::HttpRecording::CountOnly);
    for (size_t i = 0; i < 3; ++i)
        post(counting.Port(), i);
    EXPECT_TRUE(counting.WaitForRequests(3));
    EXPECT_TRUE(counting.Requests().empty());
}

} // namespace
