// tandrel: records where the Palisar settings document lives. It takes no arguments; its
// exit code is the dialog's result: 1 after OK, 2 after Cancel or closing the window, and
// -1 (255 as the process's exit status) when the dialog cannot be created, which includes
// a machine without a window system to show it on.
#include <QApplication>

#include "locator/BrowserLauncher.h"
#include "locator/LocatorDialog.h"
#include "locator/LocatorIcons.h"
#include "platform/HostServices.h"
#include "platform/qt/QtHostServices.h"
#include "src/WindowSystemCheck.h"

#include <cstdio>

namespace {
constexpr int kDialogNotCreated = -1;
}

int main(int argc, char** argv) {
    if (const auto why = locator::WhyNoWindowSystem(argc, argv)) {
        std::fprintf(stderr, "tandrel: %s\n", why->c_str());
        return kDialogNotCreated;
    }
    locator::EndWithoutWindowSystemAs(kDialogNotCreated & 0xFF);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tandrel"));
    platform::qt::QtHostServices host;
    platform::ScopedHostServices installed(&host);
    locator::RegisterLocatorIcons();
    const std::unique_ptr<locator::BrowserLauncher> launcher =
        locator::MakeAutomationBrowserLauncher();
    return locator::RunLocator(*launcher);
}
