// Stand-in for WinINet's global options as the system uses them: the user's connected state
// (INTERNET_OPTION_CONNECTED_STATE) read with InternetQueryOptionA and written with
// InternetSetOptionA, with no Internet handle.
//
// Kept: the state is per user and shared by every program of that user that asks (the
// browser and the editor), and it survives the programs: it is the REG_DWORD value
// "GlobalUserOffline" under HKEY_CURRENT_USER
// "Software\Microsoft\Windows\CurrentVersion\Internet Settings" in the registry stand-in
// (1 = working offline, missing or 0 = online). Reading answers
// INTERNET_STATE_DISCONNECTED_BY_USER while offline and INTERNET_STATE_CONNECTED otherwise;
// writing a state with the INTERNET_STATE_DISCONNECTED_BY_USER bit goes offline, any other
// state goes online. Buffers too small for the option fail with ERROR_INSUFFICIENT_BUFFER
// (the size needed is written back on a query).
//
// Not kept: Internet handles, every other option, the dial-up and idle states.
#pragma once

#include "platform/WinTypes.h"

using HINTERNET = void*;

constexpr DWORD INTERNET_OPTION_CONNECTED_STATE = 50;

constexpr DWORD INTERNET_STATE_CONNECTED = 0x00000001;
constexpr DWORD INTERNET_STATE_DISCONNECTED = 0x00000002;
constexpr DWORD INTERNET_STATE_DISCONNECTED_BY_USER = 0x00000010;
constexpr DWORD INTERNET_STATE_IDLE = 0x00000100;
constexpr DWORD INTERNET_STATE_BUSY = 0x00000200;

constexpr DWORD ISO_FORCE_DISCONNECTED = 0x00000001;

constexpr LSTATUS ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LSTATUS ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr LSTATUS ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;

struct INTERNET_CONNECTED_INFO {
    DWORD dwConnectedState;
    DWORD dwFlags;
};

// As the platform: FALSE on failure, with the reason in InternetGetLastError().
// Query: buffer receives one DWORD state; *bufferLength in, bytes available; out, bytes
// written (or needed).
BOOL InternetQueryOptionA(HINTERNET internet, DWORD option, void* buffer, DWORD* bufferLength);
// Set: buffer holds an INTERNET_CONNECTED_INFO.
BOOL InternetSetOptionA(HINTERNET internet, DWORD option, void* buffer, DWORD bufferLength);

// The thread's last failure of the two functions above (GetLastError on the platform).
DWORD InternetGetLastError();

namespace platform {
// Convenience for the programs: true while the user works offline.
bool IsWorkingOffline();
// Writes the state as the editor's toggle does; false when the store cannot be written.
bool SetWorkingOffline(bool offline);
}  // namespace platform
