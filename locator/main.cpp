// tandrel: records where the Palisar settings document lives. It takes no arguments (only
// the window kit's own options; anything else ends it with 2, its Cancel status); its
// exit code is the dialog's result: 1 after OK, 2 after Cancel or closing the window, and
// -1 (255 as the process's exit status) when the dialog cannot be created, which includes
// a machine without a window system to show it on.
#include <QApplication>

#include "locator/BrowserLauncher.h"
#include "locator/LocatorDialog.h"
#include "locator/LocatorIcons.h"
#include "platform/HostServices.h"
#include "platform/qt/QtHostServices.h"
#include "platform/qt/TerminationSignals.h"
#include "platform/qt/WindowSystemCheck.h"
#include "palisar/StandardOptions.h"

#include <cstdio>

namespace {
constexpr int kDialogNotCreated = -1;
constexpr palisar::ProgramInfo kTandrel{
    .name = "tandrel",
    .usage = "",
    .text =
        "Records where the Palisar settings document lives: a local path or an http(s)\n"
        "address, checked to hold a valid settings document before it is stored in\n"
        "HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\2.0, value \"config\" (kept in\n"
        "~/.config/palisar/registry/). Quillet and the browser's filter read it from there;\n"
        "it overrides the machine's location unless the machine's administrator locked that.\n"
        "It takes no arguments.\n"
        "\n"
        "Exit status: 1 after OK, 2 after Cancel, Esc or the close box (and for a command\n"
        "line with arguments), 255 when the dialog cannot be created (no window system).",
    .windowKitOptions = true};
}  // namespace

int main(int argc, char** argv) {
    palisar::CommandLine line;
    if (const auto status = palisar::ReadCommandLine(argc, argv, kTandrel, line)) return *status;
    if (const auto why = platform::qt::WhyNoWindowSystem(argc, argv)) {
        std::fprintf(stderr, "tandrel: %s\n", why->c_str());
        return kDialogNotCreated;
    }
    platform::qt::EndWithoutWindowSystemAs(kDialogNotCreated & 0xFF);
    QApplication application(argc, argv);
    platform::qt::WindowSystemStarted();
    // SIGTERM and SIGINT end the dialog as Cancel does, and the program with it.
    const platform::qt::TerminationSignals termination;
    QApplication::setApplicationName(QStringLiteral("Tandrel"));
    platform::qt::QtHostServices host;
    platform::ScopedHostServices installed(&host);
    locator::RegisterLocatorIcons();
    const std::unique_ptr<locator::BrowserLauncher> launcher =
        locator::MakeAutomationBrowserLauncher();
    return termination.ExitStatus(locator::RunLocator(*launcher));
}
