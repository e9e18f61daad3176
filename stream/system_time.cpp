#include "stream/system_time.h"

RZSystemTime ToSystemTime(const os::CalendarTime& time)
{
    RZSystemTime out;
    out.year = static_cast<uint16_t>(time.year);
    out.month = static_cast<uint16_t>(time.month);
    out.dayOfWeek = static_cast<uint16_t>(time.dayOfWeek);
    out.day = static_cast<uint16_t>(time.day);
    out.hour = static_cast<uint16_t>(time.hour);
    out.minute = static_cast<uint16_t>(time.minute);
    out.second = static_cast<uint16_t>(time.second);
    out.milliseconds = static_cast<uint16_t>(time.milliseconds);
    return out;
}

os::CalendarTime ToCalendarTime(const RZSystemTime& time)
{
    os::CalendarTime out;
    out.year = time.year;
    out.month = time.month;
    out.dayOfWeek = time.dayOfWeek;
    out.day = time.day;
    out.hour = time.hour;
    out.minute = time.minute;
    out.second = time.second;
    out.milliseconds = time.milliseconds;
    return out;
}
