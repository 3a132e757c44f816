// CoInternetGetSession: the process's internet session, which only the host can give.
//
// Kept: the signature; E_POINTER for a null result; otherwise the host's answer (an added
// reference on success), or E_FAIL with a null result when no host services are installed
// or the host has no session. dwSessionMode and dwReserved must be 0 and are not read.
#pragma once

#include "platform/Urlmon.h"

HRESULT CoInternetGetSession(DWORD dwSessionMode, IInternetSession** ppIInternetSession,
                             DWORD dwReserved);
