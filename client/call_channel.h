#pragma once

#include "os/base/page_block.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CRZFunc;

// A lock held for one scope; every exit path, an exception included, releases it.
class CRZScopedLock {
public:
    explicit CRZScopedLock(std::mutex& lock)
        : m_lock(lock)
    {
        m_lock.lock();
    }
    ~CRZScopedLock() { m_lock.unlock(); }
    CRZScopedLock(const CRZScopedLock&) = delete;
    CRZScopedLock& operator=(const CRZScopedLock&) = delete;

private:
    std::mutex& m_lock;
};

// The one road to the messenger core: writes a request into a framed stream, makes one
// synchronous core call, and reads the reply back into the same request. One call at a
// time in the whole process.
class CRZCallChannel {
public:
    static constexpr uint32_t kReplyBufferSize = 0x100000;
    // What of the reply buffer stays in memory between calls; the rest of a larger reply
    // is given back once read (a long list is read seldom, small replies come all the time).
    static constexpr uint32_t kReplyBytesKept = 0x10000;

    static CRZCallChannel& GetInstance();

    // The request's result word after the reply was read; 0 for a null request, a
    // failed core call, or a call made from inside another call on the same thread.
    // A reply that cannot be read leaves the request as it was written (its presets).
    uint32_t CallRZFunc(CRZFunc* request);

    // Forwarders to the core library's plain exports; no lock.
    int MemoryFree(void* block);
    int SetVersionFileUrl(const char16_t* url);
    int SetLocale(int locale);
    int SetLocaleAndRegion(int locale, int region);
    int SetPatchOption(int value);
    int SetUseFriendModuleOption(int value);
    int SetUseQRTOption(int value);

private:
    CRZCallChannel();

    os::PageBlock m_replyBuffer { kReplyBufferSize };
    // Not recursive: a call from inside a call is refused before the lock is taken.
    std::mutex m_lock;
    // The thread inside a call: a second call from it would overwrite the shared reply
    // buffer under the first one's feet.
    std::atomic<uint32_t> m_callingThread { 0 };
};
