#pragma once

// A trace of the input the program receives and what it makes of it (presses, crossings,
// focus, activations, windows shown), for finding where a click went: off unless
// ZQ_INPUT_TRACE is set (os/base/trace.h: "1" for the standard error, or a file). Off,
// each call site costs one test of a flag.

#include <cstdint>

namespace os::input {

constexpr char kInputTraceSetting[] = "ZQ_INPUT_TRACE";

// Whether the trace is on (read from the environment once).
bool Tracing();

// One line of the trace, printf-style.
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The keys that edit and move rather than type (Tab, Return, Escape, the arrows): the only
// ones traced, so that what a person types, a password among it, never is.
bool IsTracedKey(uint32_t key);

} // namespace os::input

// The arguments are evaluated only when the trace is on.
#define ZQ_INPUT_TRACE(...)                                                                                            \
    do {                                                                                                               \
        if (::os::input::Tracing())                                                                                    \
            ::os::input::TraceLine(__VA_ARGS__);                                                                       \
    } while (0)
