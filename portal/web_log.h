#pragma once

// The portal's web-log hits: fire-and-forget GETs of a log page on the portal's main web
// host, with a promotion's parameter appended. They run on a worker of their own, so the
// window that logs (a toast closing, a popup) never waits for the network.

#include "os/sync/wait.h"
#include "portal/thread_base.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

// The log pages.
constexpr char16_t kWebLogClosePath[] = u"/quil/viviroz/addlog_3.aspx";

// "http://<main web host><path>?ST=zelvo&PS=quil&BN=<parameter>", the parameter encoded
// as one query value.
std::u16string WebLogUrl(std::u16string_view path, std::u16string_view parameter);

class CRZWebLog : private CRZThreadBase {
public:
    // Hits still waiting beyond this many are dropped: a log is not worth a backlog.
    static constexpr size_t kMaxQueued = 32;

    // The process-wide log, kept for the life of the process.
    static CRZWebLog& GetInstance();
    // Ends the process-wide log's worker, if that log was ever made; hits not yet sent go.
    static void ShutDownInstance();

    CRZWebLog();
    ~CRZWebLog() override;

    // Queues one hit of the URL; returns at once.
    void Hit(std::u16string url);

private:
    int Run() override;

    std::mutex m_lock; // guards the queue
    std::deque<std::u16string> m_queue;
    os::Event m_newItem { false };
};
