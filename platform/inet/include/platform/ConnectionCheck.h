// Stand-in for WinINet's InternetCheckConnectionA as the hyperlink check calls it: with
// FLAG_ICC_FORCE_CONNECTION, "can a connection to the server named by this address be
// made?".
//
// Kept: the address is cracked (ICU_DECODE) for its host; the host name is resolved and a
// TCP connection is opened to its port, then closed at once. The port is the one the
// address names, else 443 for https and 80 for every other scheme. Nothing is sent: no
// HTTP request, no TLS handshake. True only when the connection was made.
//
// Not kept: the other flags (every call makes a fresh connection attempt), the connection
// cache and the system's proxy settings: the attempt always goes straight to the host.
//
// Bounded: name resolution and connecting together end within limits.timeout (10 s by
// default). It runs on libcurl with CONNECT_ONLY; libcurl resolves on a thread of its own
// (its threaded resolver), so a name server that never answers is abandoned at the bound
// instead of blocking the caller, and no signal is used, so any thread may call it.
//
// Addresses refused without a network attempt: those that do not crack, name no host
// (mailto:, javascript:), or whose decoded host holds characters no host name can hold.
#pragma once

#include "platform/WinTypes.h"

#include <chrono>
#include <string_view>

constexpr DWORD FLAG_ICC_FORCE_CONNECTION = 0x00000001;

namespace platform {

struct ConnectionCheckLimits {
    // Name resolution and the TCP handshake together.
    std::chrono::milliseconds timeout{10'000};
};

bool CheckConnection(std::string_view url, const ConnectionCheckLimits& limits = {});

}  // namespace platform

// flags and reserved are accepted as the system passes them (FLAG_ICC_FORCE_CONNECTION, 0).
BOOL InternetCheckConnectionA(std::string_view url, DWORD flags, DWORD reserved);
