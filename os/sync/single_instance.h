#pragma once

#include "os/sync/wait.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace os {

// Keeps one process of the program per user. The first process owns a Unix socket
// in the user's runtime folder; a later one connects to it, which tells the first
// to come forward, and learns that it is second.
class SingleInstanceGuard {
public:
    enum class Role { None, First, Second, Failed };

    explicit SingleInstanceGuard(std::string_view name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Takes the first place, or knocks at the first process's door. Once only.
    Role Claim();
    Role GetRole() const { return m_role; }

    // Auto-reset; set each time a later process starts (first process only).
    Event& ForwardEvent() { return m_forward; }

private:
    void Listen();

    std::string m_name;
    std::filesystem::path m_socketPath;
    Role m_role { Role::None };
    int m_listener { -1 };
    int m_stopPipe[2] { -1, -1 };
    std::thread m_thread;
    Event m_forward;
};

} // namespace os
