#include "os/base/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size, unsigned mode)
{
    AtomicFileWriter file;
    return file.Open(path, mode) && file.Write(data, size) && file.Commit();
}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

bool AtomicFileWriter::Open(const std::filesystem::path& path, unsigned mode)
{
    Discard();
    m_path = path;
    m_temp = path.string() + ".XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_ok = ::fchmod(m_fd, static_cast<mode_t>(mode)) == 0;
    return m_ok;
}

bool AtomicFileWriter::Write(const void* data, size_t size)
{
    m_ok = m_ok && m_fd >= 0 && WriteAll(m_fd, static_cast<const uint8_t*>(data), size);
    return m_ok;
}

bool AtomicFileWriter::Commit()
{
    if (m_fd < 0)
        return false;
    bool ok = m_ok && ::fsync(m_fd) == 0;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok)
        ok = ::rename(m_temp.c_str(), m_path.c_str()) == 0;
    if (!ok)
        ::unlink(m_temp.c_str());
    m_ok = false;
    return ok;
}

void AtomicFileWriter::Discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_temp.c_str());
    m_fd = -1;
    m_ok = false;
}

int OpenRegularFile(const std::filesystem::path& path, uint64_t maxSize, FinalLink link)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (link == FinalLink::Refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return -1;
    struct stat st { };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0
        && static_cast<uint64_t>(st.st_size) <= maxSize;
    // Reads of a regular file block as usual; the flag only mattered for the open.
    if (!regular || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, size_t maxSize)
{
    const int fd = OpenRegularFile(path, maxSize);
    if (fd < 0)
        return false;
    std::vector<uint8_t> bytes;
    struct stat st { };
    if (::fstat(fd, &st) == 0)
        bytes.reserve(static_cast<size_t>(st.st_size));
    bool ok = true;
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<size_t>(n) > maxSize) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (ok)
        out = std::move(bytes);
    return ok;
}

} // namespace os
