#include "os/sync/named.h"

#include "os/base/clock.h"
#include "os/base/paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sched.h>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace os {

namespace {

uint64_t Fnv1a(std::string_view text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string Hex(uint64_t value)
{
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

// Longest escaped name kept readable; the system allows 255 bytes for the whole name.
constexpr size_t kLongestReadableName = 160;

bool LockFile(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether fd is still the object that the name refers to (its last holder may
// have removed the name between our open and our lock).
bool StillNamed(int fd, const std::string& name)
{
    struct stat opened { };
    struct stat named { };
    if (::fstat(fd, &opened) != 0)
        return false;
    const std::string path = "/dev/shm" + name;
    if (::stat(path.c_str(), &named) != 0)
        return false;
    return opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

} // namespace

std::string NamedObjectName(std::string_view kind, std::string_view name)
{
    std::string result = "/zq";
    result += std::to_string(::getuid());
    if (const std::filesystem::path home = RedirectedHome(); !home.empty()) {
        result += '-';
        result.append(Hex(Fnv1a(home.string())), 0, 8);
    }
    result += "-";
    result += kind;
    result += "-";
    return result + EscapeObjectName(name);
}

std::string EscapeObjectName(std::string_view name)
{
    std::string escaped;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
            || c == '-') {
            escaped += static_cast<char>(c);
        } else {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            escaped += buffer;
        }
    }
    if (escaped.size() > kLongestReadableName)
        escaped = escaped.substr(0, 32) + "~" + Hex(Fnv1a(name));
    return escaped;
}

int SharedMemory::Open(std::string_view name, size_t size)
{
    Close();
    if (size == 0)
        return -1;
    const std::string objectName = NamedObjectName("shm", name);
    // A few rounds, for the races with a last holder that removes the name meanwhile.
    for (int attempt = 0; attempt < 16; ++attempt) {
        bool created = true;
        int fd = ::shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            created = false;
            fd = ::shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0);
            if (fd < 0) {
                if (errno == ENOENT)
                    continue;
                return -1;
            }
            // Nobody holding an existing block means its processes all ended
            // without removing it: start afresh rather than inherit their state.
            if (LockFile(fd, LOCK_EX | LOCK_NB)) {
                if (StillNamed(fd, objectName))
                    ::shm_unlink(objectName.c_str());
                ::close(fd);
                continue;
            }
        }
        if (!LockFile(fd, LOCK_SH) || !StillNamed(fd, objectName)) {
            ::close(fd);
            continue;
        }
        struct stat info { };
        if (::fstat(fd, &info) != 0
            || (static_cast<size_t>(info.st_size) < size && ::ftruncate(fd, static_cast<off_t>(size)) != 0)) {
            ::close(fd);
            return -1;
        }
        void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) {
            ::close(fd);
            return -1;
        }
        m_fd = fd;
        m_data = static_cast<uint8_t*>(view);
        m_size = size;
        m_name = objectName;
        return created ? 1 : 0;
    }
    return -1;
}

void SharedMemory::Close()
{
    if (!m_data)
        return;
    ::munmap(m_data, m_size);
    // The last holder removes the name, as a block goes with its last handle.
    if (LockFile(m_fd, LOCK_EX | LOCK_NB) && StillNamed(m_fd, m_name))
        ::shm_unlink(m_name.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_data = nullptr;
    m_size = 0;
    m_name.clear();
}

struct NamedEvent::Shared {
    std::atomic<uint32_t> ready;
    std::atomic<uint32_t> setting; // serialises Set, so that the count never exceeds 1
    uint32_t manual;
    sem_t semaphore;
};

std::unique_ptr<NamedEvent> NamedEvent::Open(std::string_view name, bool manualReset, bool initiallySet, bool* existed)
{
    std::unique_ptr<NamedEvent> event(new (std::nothrow) NamedEvent());
    if (!event)
        return nullptr;
    const int opened = event->m_block.Open("event-" + std::string(name), sizeof(Shared));
    if (opened < 0)
        return nullptr;
    auto* shared = reinterpret_cast<Shared*>(event->m_block.Data());
    if (opened == 1) {
        shared->manual = manualReset ? 1 : 0;
        if (::sem_init(&shared->semaphore, 1, initiallySet ? 1 : 0) != 0)
            return nullptr;
        shared->ready.store(1, std::memory_order_release);
    } else {
        // The creator initialises right after creating; give it a moment.
        int spins = 0;
        while (!shared->ready.load(std::memory_order_acquire)) {
            if (++spins > 100'000)
                return nullptr;
            ::sched_yield();
        }
    }
    event->m_shared = shared;
    if (existed)
        *existed = opened == 0;
    return event;
}

NamedEvent::~NamedEvent() = default;

bool NamedEvent::IsManualReset() const
{
    return m_shared->manual != 0;
}

void NamedEvent::Set()
{
    while (m_shared->setting.exchange(1, std::memory_order_acquire) != 0)
        ::sched_yield();
    int value = 0;
    if (::sem_getvalue(&m_shared->semaphore, &value) == 0 && value <= 0)
        ::sem_post(&m_shared->semaphore);
    m_shared->setting.store(0, std::memory_order_release);
    Notify(); // waits of this process need not wait for their next look
}

void NamedEvent::Reset()
{
    while (::sem_trywait(&m_shared->semaphore) == 0) { }
}

int NamedEvent::WaitAlone(uint32_t timeoutMs)
{
    // Waiting takes the count: a manual event would have to put it back, and could
    // undo a Reset made meanwhile. Those are looked at instead.
    if (m_shared->manual)
        return -1;
    const uint64_t deadline = timeoutMs == kInfinite ? UINT64_MAX : SteadyMs() + timeoutMs;
    for (;;) {
        int result;
        if (deadline == UINT64_MAX) {
            result = ::sem_wait(&m_shared->semaphore);
        } else {
            const uint64_t now = SteadyMs();
            if (now >= deadline)
                return TryAcquire() ? 1 : 0;
            // The system's timed wait runs on the wall clock, which may jump: wait in
            // slices of at most a second and measure on the steady clock.
            const uint64_t slice = std::min<uint64_t>(deadline - now, 1000);
            timespec until {};
            ::clock_gettime(CLOCK_REALTIME, &until);
            until.tv_sec += static_cast<time_t>(slice / 1000);
            until.tv_nsec += static_cast<long>(slice % 1000) * 1'000'000;
            if (until.tv_nsec >= 1'000'000'000) {
                until.tv_sec += 1;
                until.tv_nsec -= 1'000'000'000;
            }
            result = ::sem_timedwait(&m_shared->semaphore, &until);
        }
        if (result == 0)
            return 1;
        if (errno != EINTR && errno != ETIMEDOUT)
            return -1;
    }
}

bool NamedEvent::TryAcquire()
{
    if (m_shared->manual) {
        int value = 0;
        return ::sem_getvalue(&m_shared->semaphore, &value) == 0 && value > 0;
    }
    return ::sem_trywait(&m_shared->semaphore) == 0;
}

} // namespace os
