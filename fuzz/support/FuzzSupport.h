// What the fuzz targets share: a failed check that names itself and stops the run (so
// libFuzzer keeps the input), and private scratch folders for targets that touch files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace palisar::fuzz {

// Prints the check and where it failed, then aborts: libFuzzer saves the input as a crash.
[[noreturn]] void CheckFailed(const char* condition, const char* file, int line,
                              const std::string& detail);

#define FUZZ_CHECK(condition, detail)                                                           \
    do {                                                                                        \
        if (!(condition)) ::palisar::fuzz::CheckFailed(#condition, __FILE__, __LINE__, detail); \
    } while (false)

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A fresh 0700 folder for this process (under /dev/shm when there is one, so file work
// costs no disk), removed when the process ends. Made on first use.
const std::string& ScratchFolder();
// Points XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_RUNTIME_DIR and HOME into the scratch folder.
void UseScratchHome();

// Writes bytes to path, replacing it; false on failure.
bool WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// The input cut at every '\n' (the pieces without it); the last piece may be empty.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace palisar::fuzz
