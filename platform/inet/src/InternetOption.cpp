/*
 * Answers the WinINet connected-state option from one registry value of the current user, where
 * non-zero means working offline. Queries and sets go to the registry on each call, so the setting
 * is not cached and the only state kept here is an error code per thread. The platform helpers go
 * through the same public calls and so share their checks and error codes.
 */
#include "platform/InternetOption.h"

#include "platform/Registry.h"

namespace {

constexpr const char* kSettingsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const char* kOfflineValue = "GlobalUserOffline";

// One code per thread, so a failure on another thread cannot replace it before the caller reads
// it. A successful query or set resets it to 0, so read it before the next call.
thread_local DWORD lastError = 0;

BOOL Fail(DWORD error) {
    lastError = error;
    return 0;
}

// A value that cannot be read (missing key, damaged store) counts as online, as a failed
// query of the platform's option does.
bool ReadOffline() {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key.get(), kOfflineValue, &type, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS)
        return false;
    // A value of another type or width counts as online; any non-zero DWORD, say 2, counts as
    // offline.
    return type == REG_DWORD && size == sizeof value && value != 0;
}

// Creates the key if it is absent and returns the registry status, which the setter reports as the
// last error.
LSTATUS WriteOffline(bool offline) {
    UniqueHKey key;
    LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, KEY_SET_VALUE, key.put());
    if (status != ERROR_SUCCESS) return status;
    DWORD value = offline ? 1 : 0;
    return RegSetValueExA(key.get(), kOfflineValue, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

BOOL InternetQueryOptionA(HINTERNET internet, DWORD option, void* buffer, DWORD* bufferLength) {
    if (internet != nullptr) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    if (option != INTERNET_OPTION_CONNECTED_STATE) return Fail(ERROR_INTERNET_INVALID_OPTION);
    if (bufferLength == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    // A null or short buffer doubles as a size query: a length of 2 comes back as 4, so the caller
    // can retry with enough room.
    if (buffer == nullptr || *bufferLength < sizeof(DWORD)) {
        *bufferLength = sizeof(DWORD);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    DWORD state = ReadOffline() ? INTERNET_STATE_DISCONNECTED_BY_USER : INTERNET_STATE_CONNECTED;
    *static_cast<DWORD*>(buffer) = state;
    *bufferLength = sizeof(DWORD);
    lastError = 0;
    return 1;
}

BOOL InternetSetOptionA(HINTERNET internet, DWORD option, void* buffer, DWORD bufferLength) {
    if (internet != nullptr) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    if (option != INTERNET_OPTION_CONNECTED_STATE) return Fail(ERROR_INTERNET_INVALID_OPTION);
    if (buffer == nullptr || bufferLength < sizeof(INTERNET_CONNECTED_INFO))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    const auto* info = static_cast<const INTERNET_CONNECTED_INFO*>(buffer);
    // This bit alone decides; a state without it is stored as online.
    bool offline = (info->dwConnectedState & INTERNET_STATE_DISCONNECTED_BY_USER) != 0;
    LSTATUS status = WriteOffline(offline);
    if (status != ERROR_SUCCESS) return Fail(static_cast<DWORD>(status));
    lastError = 0;
    return 1;
}

DWORD InternetGetLastError() { return lastError; }

namespace platform {

bool IsWorkingOffline() {
    DWORD state = 0;
    DWORD size = sizeof state;
    // A failed query reads as online, since && stops before state is looked at.
    return InternetQueryOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &state, &size) != 0 &&
           (state & INTERNET_STATE_DISCONNECTED_BY_USER) != 0;
}

bool SetWorkingOffline(bool offline) {
    INTERNET_CONNECTED_INFO info{};
    info.dwConnectedState =
        offline ? INTERNET_STATE_DISCONNECTED_BY_USER : INTERNET_STATE_CONNECTED;
    info.dwFlags = offline ? ISO_FORCE_DISCONNECTED : 0;
    return InternetSetOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &info, sizeof info) != 0;
}

}  // namespace platform
