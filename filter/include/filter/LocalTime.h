// The local time of day the two schedules are judged by: hour and minute, seconds ignored.
#pragma once

namespace filter {

struct TimeOfDay {
    unsigned hour = 0;
    unsigned minute = 0;
};

// From the platform's GetLocalTime, so tests set the clock through the host's seam.
TimeOfDay CurrentTimeOfDay();

}  // namespace filter
