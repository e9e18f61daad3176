#include "os/base/clock.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>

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

TEST(Clock, CalendarFieldsOutOfRangeAndFarYearsAreRefused)
{
    struct Case {
        os::CalendarTime time;
        bool valid; // every field in its range
        bool converts;
    };
    // year, month, day of week (ignored), day, hour, minute, second, milliseconds
    const Case cases[] = {
        { { 2024, 2, 0, 29, 23, 59, 59, 999 }, true, true },
        { { 2000, 2, 0, 29, 0, 0, 0, 0 }, true, true },
        { { 2023, 2, 0, 29, 0, 0, 0, 0 }, false, false },
        { { 1900, 2, 0, 29, 0, 0, 0, 0 }, false, false },
        { { 2024, 4, 0, 31, 0, 0, 0, 0 }, false, false },
        { { 2024, 0, 0, 1, 0, 0, 0, 0 }, false, false },
        { { 2024, 13, 0, 1, 0, 0, 0, 0 }, false, false },
        { { 2024, 99, 0, 1, 0, 0, 0, 0 }, false, false },
        { { 2024, 1, 0, 0, 0, 0, 0, 0 }, false, false },
        { { 2024, 1, 0, 99, 0, 0, 0, 0 }, false, false },
        { { 2024, 1, 0, 1, 24, 0, 0, 0 }, false, false },
        { { 2024, 1, 0, 1, 99, 0, 0, 0 }, false, false },
        { { 2024, 1, 0, 1, -1, 0, 0, 0 }, false, false },
        { { 2024, 1, 0, 1, 0, 60, 0, 0 }, false, false },
        { { 2024, 1, 0, 1, 0, 0, 60, 0 }, false, false },
        { { 2024, 1, 0, 1, 0, 0, 0, 1000 }, false, false },
        { { 292'000'000, 1, 0, 1, 0, 0, 0, 0 }, true, true },
        { { -292'000'000, 1, 0, 1, 0, 0, 0, 0 }, true, true },
        { { 300'000'000, 1, 0, 1, 0, 0, 0, 0 }, true, false },
        { { -300'000'000, 1, 0, 1, 0, 0, 0, 0 }, true, false },
        { { INT_MAX, 12, 0, 31, 23, 59, 59, 999 }, true, false },
        { { INT_MIN, 1, 0, 1, 0, 0, 0, 0 }, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.year << "-" << c.time.month << "-" << c.time.day << " " << c.time.hour
                                        << ":" << c.time.minute << ":" << c.time.second << "." << c.time.milliseconds);
        EXPECT_EQ(os::IsValidCalendarTime(c.time), c.valid);
        const std::optional<int64_t> ms = os::FromCalendar(c.time);
        EXPECT_EQ(ms.has_value(), c.converts);
        if (ms) {
            EXPECT_EQ(os::ToCalendar(*ms).year, c.time.year);
        }
    }

    // The ends of the 64-bit count convert both ways; an offset past them holds at the end.
    for (const int64_t end : { INT64_MAX, INT64_MIN }) {
        const os::CalendarTime t = os::ToCalendar(end);
        EXPECT_EQ(t.year, end > 0 ? 292'278'994 : -292'275'055);
        EXPECT_EQ(os::FromCalendar(t), end);
        EXPECT_FALSE(os::FromCalendar(t, end > 0 ? -1 : 1).has_value());
        EXPECT_EQ(os::ToCalendar(end, end > 0 ? 60 : -60).year, t.year);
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
