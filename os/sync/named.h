#pragma once

#include "os/sync/wait.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace os {

// The system-wide name of a named object of this user: the user id, and when
// ZQ_HOME redirects the user's folders also a hash of it, so that separate test
// homes never share objects. Characters outside [A-Za-z0-9_.-] are escaped; very
// long names are shortened to a hash. kind keeps events and blocks apart.
std::string NamedObjectName(std::string_view kind, std::string_view name);
// The name part of that: safe as a file name, at most about 180 characters.
std::string EscapeObjectName(std::string_view name);

// A named block of shared memory that the processes of one user open by name.
// A new block is zero-filled. The block lives while any process holds it open:
// the last one to close it removes it, and a block left behind by processes that
// all ended is started afresh.
class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory() { Close(); }
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // 1 when the block was created, 0 when it existed (it is grown to size if
    // smaller), -1 on failure. An open block is closed first.
    int Open(std::string_view name, size_t size);
    void Close();

    bool IsOpen() const { return m_data != nullptr; }
    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    int m_fd { -1 };
    uint8_t* m_data { nullptr };
    size_t m_size { 0 };
    std::string m_name;
};

// An event shared by name between the processes of one user (a process-shared
// semaphore in a shared block). Waits on it look at it at short intervals, since
// another process cannot wake this one's waits.
class NamedEvent final : public Waitable {
public:
    // Creates or opens the event; null on failure. existed tells whether it was
    // there already (then manualReset and initiallySet of the creator hold).
    static std::unique_ptr<NamedEvent> Open(
        std::string_view name, bool manualReset, bool initiallySet, bool* existed = nullptr);
    ~NamedEvent() override;

    void Set();
    void Reset();
    bool IsManualReset() const;

private:
    struct Shared;
    NamedEvent() = default;
    bool TryAcquire() override;
    bool IsPolled() const override { return true; }
    int WaitAlone(uint32_t timeoutMs) override;

    SharedMemory m_block;
    Shared* m_shared { nullptr };
};

} // namespace os
