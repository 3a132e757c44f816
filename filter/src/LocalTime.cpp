/*
 * Reads the local wall clock, keeping only the hour and minute.
 */
#include "filter/LocalTime.h"

#include "platform/LocalTime.h"

namespace filter {

TimeOfDay CurrentTimeOfDay() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return TimeOfDay{now.wHour, now.wMinute};
}

}  // namespace filter
