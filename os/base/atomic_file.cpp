#include "os/base/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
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

// Opens with O_NONBLOCK, which only matters for the open: without it, opening a named
// pipe waits for the other end, which may never come. A descriptor that is not a regular
// file of at most maxSize bytes is closed.
int OpenRegular(const std::filesystem::path& path, int flags, mode_t mode, uint64_t maxSize)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0)
        return -1;
    struct stat st { };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0
        && static_cast<uint64_t>(st.st_size) <= maxSize;
    // Reads and writes of a regular file block as usual.
    if (!regular || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A temporary file is the file's name, a dot and six letters or digits (mkostemp's).
constexpr char kTempSuffix[] = ".XXXXXX";
constexpr size_t kTempTailLength = 6;

bool IsTempOf(std::string_view name, std::string_view base)
{
    if (name.size() != base.size() + 1 + kTempTailLength || !name.starts_with(base) || name[base.size()] != '.')
        return false;
    return std::all_of(name.end() - kTempTailLength, name.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

void RemoveAtomicLeftovers(const std::filesystem::path& path)
{
    const std::string base = path.filename().string();
    const std::filesystem::path folder = path.parent_path();
    if (base.empty())
        return;
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTempOf(entry->d_name, base))
            continue;
        // Never through a link, and never anything but a file of ours that no writer holds.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st { };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            (void)::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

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
    RemoveAtomicLeftovers(path);
    m_path = path;
    m_temp = path.string() + kTempSuffix;
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0)
        return false;
    // Held until the file is renamed or removed: a file of ours that nobody holds is a
    // leftover of a writer that was killed.
    m_ok = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && ::fchmod(m_fd, static_cast<mode_t>(mode)) == 0;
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
    bool ok = m_ok && ::fsync(m_fd) == 0 && ::rename(m_temp.c_str(), m_path.c_str()) == 0;
    if (!ok)
        ::unlink(m_temp.c_str());
    // Closed only now, so that the file stays held until it has its name. Its bytes are
    // on the disk: a failing close says nothing more of them.
    ::close(m_fd);
    m_fd = -1;
    m_ok = false;
    // The new name is an entry of the folder: on the disk once the folder is.
    if (ok)
        SyncFolder(m_path.parent_path());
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
    return OpenRegular(path, O_RDONLY | (link == FinalLink::Refuse ? O_NOFOLLOW : 0), 0, maxSize);
}

bool AppendToRegularFile(const std::filesystem::path& path, const void* data, size_t size, unsigned mode)
{
    const int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, static_cast<mode_t>(mode), UINT64_MAX);
    if (fd < 0)
        return false;
    struct stat before { };
    bool written = ::fstat(fd, &before) == 0;
    if (written && !WriteAll(fd, static_cast<const uint8_t*>(data), size)) {
        written = false;
        (void)::ftruncate(fd, before.st_size);
    }
    if (::close(fd) != 0)
        written = false;
    return written;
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
