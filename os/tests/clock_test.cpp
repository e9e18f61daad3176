#include "os/base/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, CalendarConversionRoundTrips)
{
    struct Case {
        int64_t unixMs;
        int offset;
        os::CalendarTime expected;
    };
    const Case cases[] = {
        { 0, 0, { 1970, 1, 4, 1, 0, 0, 0, 0 } },
        { 951'782'400'000 + 86'399'999, 0, { 2000, 2, 2, 29, 23, 59, 59, 999 } }, // leap day, last ms
        { 1'767'225'600'000, 9 * 60, { 2026, 1, 4, 1, 9, 0, 0, 0 } }, // Korean local time
        { -1, 0, { 1969, 12, 3, 31, 23, 59, 59, 999 } },
    };
    for (const auto& c : cases) {
        const os::CalendarTime t = os::ToCalendar(c.unixMs, c.offset);
        EXPECT_EQ(t.year, c.expected.year);
        EXPECT_EQ(t.month, c.expected.month);
        EXPECT_EQ(t.dayOfWeek, c.expected.dayOfWeek) << c.unixMs;
        EXPECT_EQ(t.day, c.expected.day);
        EXPECT_EQ(t.hour, c.expected.hour);
        EXPECT_EQ(t.minute, c.expected.minute);
        EXPECT_EQ(t.second, c.expected.second);
        EXPECT_EQ(t.milliseconds, c.expected.milliseconds);
        EXPECT_EQ(os::FromCalendar(t, c.offset), c.unixMs);
    }
}

TEST(Clock, VirtualClockReplacesTheProcessClockAndNotifiesListeners)
{
    const uint64_t realBefore = os::SteadyMs();
    int notified = 0;
    {
        os::VirtualClock clock(0xFFFF'FFF0ull, 1'767'225'600'000, 0);
        EXPECT_TRUE(os::IsClockVirtual());
        const int id = os::AddClockListener([&] { ++notified; });
        EXPECT_EQ(os::TickCount(), 0xFFFF'FFF0u);
        clock.Advance(0x20);
        EXPECT_EQ(os::TickCount(), 0x10u) << "the tick wraps at 2^32";
        EXPECT_EQ(os::SteadyMs(), 0x1'0000'0010ull);
        EXPECT_EQ(os::UtcTime().year, 2026);
        EXPECT_EQ(notified, 1);
        os::RemoveClockListener(id);
        clock.Advance(1);
        EXPECT_EQ(notified, 1);
    }
    EXPECT_FALSE(os::IsClockVirtual());
    EXPECT_GE(os::SteadyMs(), realBefore);
}

} // namespace
