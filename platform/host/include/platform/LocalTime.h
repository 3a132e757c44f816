// The local time of day (GetLocalTime) and a millisecond tick (GetTickCount).
//
// Kept: SYSTEMTIME's fields and meaning (wDayOfWeek 0 = Sunday). GetLocalTime asks the
// installed host services first, so a test can set the clock; without an answer it reads the
// real local time (localtime_r).
//
// Not kept: time zones other than the process's, SetLocalTime, file times.
#pragma once

#include "platform/ComTypes.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

void GetLocalTime(SYSTEMTIME* lpSystemTime);
// Milliseconds since an arbitrary start, wrapping at 2^32 (a monotonic clock).
DWORD GetTickCount();

namespace platform {
// The real local time, ignoring the host services.
SYSTEMTIME RealLocalTime();
}  // namespace platform
