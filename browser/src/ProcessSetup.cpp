#include "browser/ProcessSetup.h"

#include "browser/EmptyScheme.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace browser {
namespace {

bool HasFlag(const std::string& flags, const std::string& flag) {
    std::size_t at = flags.find(flag);
    while (at != std::string::npos) {
        bool startOk = at == 0 || flags[at - 1] == ' ';
        std::size_t end = at + flag.size();
        bool endOk = end == flags.size() || flags[end] == ' ' || flags[end] == '=';
        if (startOk && endOk) return true;
        at = flags.find(flag, at + 1);
    }
    return false;
}

void AddFlag(std::string& flags, const std::string& flag) {
    if (HasFlag(flags, flag)) return;
    if (!flags.empty()) flags += ' ';
    flags += flag;
}

}  // namespace

void PrepareEngineEnvironment() {
    const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    std::string flags = current ? current : "";
    if (::geteuid() == 0) AddFlag(flags, "--no-sandbox");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform) == "offscreen") AddFlag(flags, "--disable-gpu");
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

void PrepareBrowserProcess() {
    PrepareEngineEnvironment();
    RegisterEmptyScheme();
}

}  // namespace browser
