#include "os/base/clock.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>

namespace os {

namespace {

class SystemClock final : public Clock {
public:
    uint64_t SteadyMs() override
    {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1'000'000;
    }
    int64_t UnixMs() override
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
    }
    int LocalOffsetMinutes(int64_t unixMs) override
    {
        time_t seconds = static_cast<time_t>(unixMs / 1000);
        tm local {};
        localtime_r(&seconds, &local);
        return static_cast<int>(local.tm_gmtoff / 60);
    }
};

// Never destroyed: threads that live to the end of the process (the core's) still ask
// for the time while static objects are being destroyed.
union SystemClockStorage {
    constexpr SystemClockStorage()
        : clock()
    {
    }
    ~SystemClockStorage() { }
    SystemClock clock;
};
constinit SystemClockStorage g_systemClockStorage;
SystemClock& g_systemClock = g_systemClockStorage.clock;
constinit std::atomic<Clock*> g_clock { &g_systemClockStorage.clock };
// The virtual clock's own state is guarded here, since tests advance it from one
// thread while UI threads read it.
std::mutex g_virtualMutex;

std::mutex g_listenerMutex;
std::map<int, std::function<void()>> g_listeners;
int g_nextListener = 1;

void NotifyClockListeners()
{
    std::map<int, std::function<void()>> listeners;
    {
        std::lock_guard lock(g_listenerMutex);
        listeners = g_listeners;
    }
    for (auto& [id, listener] : listeners)
        listener();
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool IsLeapYear(int64_t y)
{
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int DaysInMonth(int64_t y, int m)
{
    constexpr int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 from a civil date (proleptic Gregorian). Any int year fits: the
// result stays within some 800 billion days.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (int64_t { m } + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

Clock& CurrentClock()
{
    return *g_clock.load(std::memory_order_acquire);
}
bool IsClockVirtual()
{
    return g_clock.load(std::memory_order_acquire) != &g_systemClock;
}

uint64_t SteadyMs()
{
    return CurrentClock().SteadyMs();
}
uint32_t TickCount()
{
    return static_cast<uint32_t>(CurrentClock().SteadyMs());
}
int64_t UnixMs()
{
    return CurrentClock().UnixMs();
}

CalendarTime ToCalendar(int64_t unixMs, int offsetMinutes)
{
    const int64_t offsetMs = static_cast<int64_t>(offsetMinutes) * 60'000;
    int64_t ms = 0;
    if (__builtin_add_overflow(unixMs, offsetMs, &ms))
        ms = offsetMs > 0 ? INT64_MAX : INT64_MIN;
    const int64_t days = FloorDiv(ms, 86'400'000);
    int64_t inDay = ms % 86'400'000; // ms - days * 86'400'000 would overflow near the range's ends
    if (inDay < 0)
        inDay += 86'400'000;

    // Civil date from days (proleptic Gregorian).
    const int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int64_t y = yoe + era * 400 + (m <= 2);

    CalendarTime t;
    t.year = static_cast<int>(y);
    t.month = m;
    t.day = d;
    t.dayOfWeek = static_cast<int>(((days + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
    t.hour = static_cast<int>(inDay / 3'600'000);
    t.minute = static_cast<int>(inDay / 60'000 % 60);
    t.second = static_cast<int>(inDay / 1000 % 60);
    t.milliseconds = static_cast<int>(inDay % 1000);
    return t;
}

bool IsValidCalendarTime(const CalendarTime& t)
{
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0
        && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59 && t.milliseconds >= 0
        && t.milliseconds <= 999;
}

std::optional<int64_t> FromCalendar(const CalendarTime& t, int offsetMinutes)
{
    if (!IsValidCalendarTime(t))
        return std::nullopt;
    // In 128 bits, so that no step can overflow; the day's start may lie just outside the
    // 64-bit range while the instant itself is inside.
    const __int128 ms = static_cast<__int128>(DaysFromCivil(t.year, t.month, t.day)) * 86'400'000 + t.hour * 3'600'000LL
        + t.minute * 60'000LL + t.second * 1000LL + t.milliseconds - static_cast<int64_t>(offsetMinutes) * 60'000;
    if (ms < INT64_MIN || ms > INT64_MAX)
        return std::nullopt;
    return static_cast<int64_t>(ms);
}

CalendarTime UtcTime()
{
    return ToCalendar(UnixMs(), 0);
}

CalendarTime LocalTime()
{
    Clock& clock = CurrentClock();
    const int64_t now = clock.UnixMs();
    return ToCalendar(now, clock.LocalOffsetMinutes(now));
}

int AddClockListener(std::function<void()> listener)
{
    std::lock_guard lock(g_listenerMutex);
    const int id = g_nextListener++;
    g_listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveClockListener(int id)
{
    std::lock_guard lock(g_listenerMutex);
    g_listeners.erase(id);
}

VirtualClock::VirtualClock(uint64_t steadyStartMs, int64_t unixStartMs, int localOffsetMinutes)
    : m_steady(steadyStartMs)
    , m_unix(unixStartMs)
    , m_offset(localOffsetMinutes)
{
    m_previous = g_clock.exchange(this, std::memory_order_acq_rel);
}

VirtualClock::~VirtualClock()
{
    g_clock.store(m_previous, std::memory_order_release);
    NotifyClockListeners(); // waits that slept on virtual time look at the real clock again
}

void VirtualClock::Advance(uint64_t ms)
{
    {
        std::lock_guard lock(g_virtualMutex);
        m_steady += ms;
        m_unix += static_cast<int64_t>(ms);
    }
    NotifyClockListeners();
}

void VirtualClock::SetUnixMs(int64_t unixMs)
{
    std::lock_guard lock(g_virtualMutex);
    m_unix = unixMs;
}

void VirtualClock::SetLocalOffsetMinutes(int minutes)
{
    std::lock_guard lock(g_virtualMutex);
    m_offset = minutes;
}

uint64_t VirtualClock::SteadyMs()
{
    std::lock_guard lock(g_virtualMutex);
    return m_steady;
}

int64_t VirtualClock::UnixMs()
{
    std::lock_guard lock(g_virtualMutex);
    return m_unix;
}

int VirtualClock::LocalOffsetMinutes(int64_t)
{
    std::lock_guard lock(g_virtualMutex);
    return m_offset;
}

} // namespace os
