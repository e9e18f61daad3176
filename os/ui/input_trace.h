#pragma once

// A trace of the input the program receives and what it makes of it (presses, crossings,
// focus, activations, windows shown), one line each on standard error, for finding where
// a click went. On only when ZQ_INPUT_TRACE is set in the environment; off, each call site
// costs one test of a flag.

namespace os::input {

// Whether the trace is on (read from the environment once).
bool Tracing();

// One line of the trace, printf-style, stamped with the milliseconds since the start.
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace os::input

// The arguments are evaluated only when the trace is on.
#define ZQ_INPUT_TRACE(...)                                                                                            \
    do {                                                                                                               \
        if (::os::input::Tracing())                                                                                    \
            ::os::input::TraceLine(__VA_ARGS__);                                                                       \
    } while (0)
