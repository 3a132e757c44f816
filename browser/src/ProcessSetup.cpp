#include "browser/ProcessSetup.h"

#include "browser/BlockScheme.h"
#include "browser/EmptyScheme.h"

#include <QLoggingCategory>
#include <QString>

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

bool DebugAsked() {
    const char* debug = std::getenv("PALISAR_DEBUG");
    return debug != nullptr && *debug != '\0' && std::string(debug) != "0";
}

void PrepareLogging(bool verbose) {
    if (verbose || DebugAsked()) return;
    // The engine's own log (Chromium's, on standard error) for fatal errors only.
    const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    std::string flags = current ? current : "";
    AddFlag(flags, "--log-level=3");
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    // The engine's context dump at start is a Qt logging category. Rules set through the
    // API give way to the user's own (QT_LOGGING_RULES, QT_LOGGING_CONF); the environment
    // is read before main, when the first category is made, so it cannot be used here.
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
}

void PrepareBrowserProcess(bool verbose) {
    PrepareEngineEnvironment();
    PrepareLogging(verbose);
    RegisterEmptyScheme();
    RegisterBlockScheme();
}

}  // namespace browser
