// The programs' log is their standard error: a failure whose cause the user is not shown (the
// message boxes keep the system's own fixed texts) is written there, one line each, as
// "PROGRAM: WHAT: CAUSE". Causes never hold secrets (see Result.h).
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace platform {

inline void LogFailure(std::string_view what, const Error& error) {
    // glibc's short name of the running program, as its own messages use it.
    const std::string line = std::string(program_invocation_short_name) + ": " + std::string(what) +
                             ": " + error.Message() + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
