#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace os {

// A calendar time with milliseconds, as the program's logs and file names use it.
struct CalendarTime {
    int year { 1970 };
    int month { 1 }; // 1-12
    int dayOfWeek { 4 }; // 0 = Sunday
    int day { 1 }; // 1-31
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    int milliseconds { 0 };
};

// Where time comes from. The real clock reads the system; tests install a
// VirtualClock and advance it, so timers and animations run deterministically.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t SteadyMs() = 0; // monotonic, arbitrary origin
    virtual int64_t UnixMs() = 0; // wall time, milliseconds since 1970-01-01 UTC
    virtual int LocalOffsetMinutes(int64_t unixMs) = 0; // local time minus UTC
};

// Milliseconds since an arbitrary origin, wrapping at 2^32: the 32-bit tick count that
// timers and stored times of this program use.
uint32_t TickCount();
uint64_t SteadyMs();
int64_t UnixMs();
CalendarTime UtcTime();
CalendarTime LocalTime();
// The calendar time `offsetMinutes` east of UTC (proleptic Gregorian). An instant that the
// offset would carry past the ends of the 64-bit count is held at those ends.
CalendarTime ToCalendar(int64_t unixMs, int offsetMinutes = 0);
// True when every field lies in its range: month 1-12, a day of that month, hour 0-23,
// minute and second 0-59, milliseconds 0-999. The day of the week is not looked at.
bool IsValidCalendarTime(const CalendarTime& time);
// Milliseconds since 1970-01-01 UTC of a calendar time `offsetMinutes` east of UTC; none
// when IsValidCalendarTime refuses the time or the count would not fit 64 bits (years
// beyond some 292 million either side of 1970).
[[nodiscard]] std::optional<int64_t> FromCalendar(const CalendarTime& time, int offsetMinutes = 0);

Clock& CurrentClock();
bool IsClockVirtual();

// Called (on the advancing thread) after a virtual clock moved or went away, so that anything
// waiting for a time can look again. Returns an id for RemoveClockListener.
int AddClockListener(std::function<void()> listener);
void RemoveClockListener(int id);

// A clock that moves only when told to. Installing it replaces the process clock
// until it is destroyed.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint64_t steadyStartMs = 1'000'000, int64_t unixStartMs = 1'767'225'600'000 /* 2026-01-01 */,
        int localOffsetMinutes = 9 * 60);
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void Advance(uint64_t ms);
    void SetUnixMs(int64_t unixMs);
    void SetLocalOffsetMinutes(int minutes);

    uint64_t SteadyMs() override;
    int64_t UnixMs() override;
    int LocalOffsetMinutes(int64_t unixMs) override;

private:
    Clock* m_previous { nullptr };
    uint64_t m_steady;
    int64_t m_unix;
    int m_offset;
};

} // namespace os
