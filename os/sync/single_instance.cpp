#include "os/sync/single_instance.h"

#include "os/base/paths.h"
#include "os/sync/named.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace os {

namespace {

bool FillAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd { -1 };
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int Release()
    {
        const int result = fd;
        fd = -1;
        return result;
    }
};

// The folder must be ours alone, or another user could stand in for the first instance.
bool IsPrivateFolder(const std::filesystem::path& folder)
{
    struct stat info { };
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 0022) == 0;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(std::string_view name)
    : m_name(name)
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        (void)!::write(m_stopPipe[1], &stop, 1);
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::unlink(m_socketPath.c_str());
        ::close(m_listener);
    }
    for (int fd : m_stopPipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

SingleInstanceGuard::Role SingleInstanceGuard::Claim()
{
    if (m_role != Role::None)
        return m_role;
    m_role = Role::Failed;

    const std::filesystem::path folder = EnsureUserFolder(UserFolder::Runtime);
    if (folder.empty() || !IsPrivateFolder(folder))
        return m_role;
    const std::string base = EscapeObjectName(m_name);
    m_socketPath = folder / (base + ".sock");
    sockaddr_un address;
    if (!FillAddress(m_socketPath, address))
        return m_role;

    // Starting processes take turns, so that exactly one of them binds.
    Fd lock { ::open((folder / (base + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) };
    if (lock.fd < 0)
        return m_role;
    while (::flock(lock.fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return m_role;
    }

    Fd client { ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) };
    if (client.fd < 0)
        return m_role;
    if (::connect(client.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const char knock = 'F';
        (void)::send(client.fd, &knock, 1, MSG_NOSIGNAL);
        m_role = Role::Second;
        return m_role;
    }

    // Nobody answers: a socket file left by a process that ended is stale.
    ::unlink(m_socketPath.c_str());
    Fd listener { ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) };
    if (listener.fd < 0 || ::bind(listener.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return m_role;
    if (::listen(listener.fd, 8) != 0 || ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        ::unlink(m_socketPath.c_str());
        return m_role;
    }
    m_listener = listener.Release();
    m_thread = std::thread([this] { Listen(); });
    m_role = Role::First;
    return m_role;
}

void SingleInstanceGuard::Listen()
{
    pollfd fds[2] = { { m_listener, POLLIN, 0 }, { m_stopPipe[0], POLLIN, 0 } };
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                ::close(connection);
                m_forward.Set();
            }
        }
    }
}

} // namespace os
