/*
 * Fills a SYSTEMTIME from the host's scripted clock when the installed host supplies one, and from
 * the system's real local time otherwise. The tick counter is separate: it reads the steady clock
 * and does not consult the host.
 */
#include "platform/LocalTime.h"

#include <chrono>
#include <ctime>

#include "platform/HostServices.h"

namespace platform {

SYSTEMTIME RealLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    // tm counts years from 1900 and months from 0, so tm_year 125 and tm_mon 0 become 2025 and 1.
    std::tm local{};
    localtime_r(&seconds, &local);
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(local.tm_year + 1900);
    t.wMonth = static_cast<WORD>(local.tm_mon + 1);
    t.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    t.wDay = static_cast<WORD>(local.tm_mday);
    t.wHour = static_cast<WORD>(local.tm_hour);
    t.wMinute = static_cast<WORD>(local.tm_min);
    t.wSecond = static_cast<WORD>(local.tm_sec);
    // The remainder is negative for a clock before 1970, and wMilliseconds is unsigned, so such a
    // value becomes 0.
    t.wMilliseconds = static_cast<WORD>(millis < 0 ? 0 : millis);
    return t;
}

}  // namespace platform

void GetLocalTime(SYSTEMTIME* lpSystemTime) {
    if (!lpSystemTime) return;
    platform::HostServices* host = platform::GetHostServices();
    SYSTEMTIME scripted{};
    if (host && host->GetLocalTime(&scripted)) {
        *lpSystemTime = scripted;
        return;
    }
    *lpSystemTime = platform::RealLocalTime();
}

DWORD GetTickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; compare ticks
    // by unsigned subtraction.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
