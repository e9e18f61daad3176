#pragma once

// The record's form of a calendar time (RZSystemTime) and the os clock's, one into the other.

#include "os/base/clock.h"
#include "stream/value_types.h"

RZSystemTime ToSystemTime(const os::CalendarTime& time);
os::CalendarTime ToCalendarTime(const RZSystemTime& time);
