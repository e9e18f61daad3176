#pragma once

#include "os/http/http_client.h"
#include "os/sync/thread.h"
#include "os/sync/wait.h"
#include "platform/lock.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Sends error reports to the portal's report server: each report is one HTTP GET
// whose query names the component, the program's version, the error and a game,
// with cookies identifying the machine. Any thread queues reports; one worker
// thread sends them, so callers never wait for the network. Whether reporting is on
// is decided once, at the start, by a configuration file from the portal's server.
class CRZReportUploader {
public:
    static constexpr size_t kMaxQueued = 8;
    static constexpr size_t kUrlCapacity = 2048; // a request URL keeps at most 2047 characters

    // The process-wide uploader; tests build their own.
    static CRZReportUploader& GetInstance();
    CRZReportUploader();
    // Stops the worker.
    virtual ~CRZReportUploader();
    CRZReportUploader(const CRZReportUploader&) = delete;
    CRZReportUploader& operator=(const CRZReportUploader&) = delete;

    // Reads the configuration and starts the worker. `module` is any address inside
    // the program's module, or null for the program itself. 1 when the worker was
    // started; 0 when already started, when reporting is off, or when the thread
    // could not be started.
    int Start(uint32_t componentType, const void* module);
    // 1 when the report was queued; 0 when reporting is off or kMaxQueued reports wait.
    int Enqueue(uint32_t errorType, uint32_t gameCode, uint32_t serial, int32_t errorCode1, int32_t errorCode2,
        const char16_t* comment);
    // Ends the worker: a request in flight is aborted, and the call returns once the
    // thread has ended. Reports still queued are lost.
    void Stop();

    bool IsStarted() const { return m_started.load(); }
    bool IsEnabled() const { return m_enabled.load(); }
    const std::u16string& GetMachineId() const { return m_machineId; }

    // The report configuration's verdict: true when reporting is on.
    static bool ParseReportConfig(const std::vector<uint8_t>& bytes);
    // A GET of the URL through CSHttpClient; true with a non-empty body of a 200 answer.
    static bool DownloadText(const std::u16string& url, std::vector<uint8_t>& out);
    // "Dll", "Srv", "Quil" for component types 1 to 3, else "Unknown".
    static const char* UserAgentFor(uint32_t componentType);

protected:
    // Where the configuration and the reports go: the current regional edition's.
    virtual std::u16string GetReportConfigUrl() const;
    virtual std::u16string GetReportPostUrl() const;

private:
    struct Item {
        std::u16string machineId;
        uint32_t componentType { 0 };
        uint32_t errorType { 0 };
        uint32_t serial { 0 };
        std::u16string url;
    };

    bool IsEnabledByConfig();
    int Worker();
    void Send(const Item& item);

    std::atomic<uint32_t> m_componentType { 0 };
    std::atomic<bool> m_started { false };
    std::atomic<bool> m_enabled { true };
    std::atomic<uint64_t> m_version { 0 };
    std::u16string m_machineId; // set by the constructor
    std::u16string m_reportUrl; // guarded by m_lock
    CSLock m_lock;
    os::Event m_stopEvent { true };
    os::Event m_workEvent { false };
    std::unique_ptr<os::Thread> m_worker;
    os::HttpTransfer m_transfer; // the worker's request; Stop aborts it
    std::deque<Item> m_queue; // guarded by m_lock, oldest first
};
