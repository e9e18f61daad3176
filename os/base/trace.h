#pragma once

// Diagnostic traces for finding where time or input went, each switched on by a setting of
// the environment and off by default. The setting's value names a file to append to, or is
// "1" for the standard error ("0" or empty: off). Each line reads
// "<monotonic microseconds> <thread> <text>", the clock being CLOCK_MONOTONIC (as a launcher
// or perf reads it), and goes out in one write, so that lines of several threads never mix.

#include <string_view>

namespace os {

class TraceChannel {
public:
    // Reads the setting once, here: a channel is meant to be a function-local static.
    explicit TraceChannel(const char* setting);
    ~TraceChannel();
    TraceChannel(const TraceChannel&) = delete;
    TraceChannel& operator=(const TraceChannel&) = delete;

    bool On() const { return m_file >= 0; }
    void Write(std::string_view text) const;

private:
    int m_file { -1 };
    bool m_owned { false };
};

} // namespace os
