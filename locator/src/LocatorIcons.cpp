// The pictures of Tandrel's icons, from the SVG files compiled in by locator.qrc.
#include <QtGlobal>

#include "locator/LocatorIcons.h"
#include "locator/LocatorResources.h"
#include "platform/qt/IconRegistry.h"

// A resource file inside a static library is registered by hand; the macro must stand
// outside any namespace.
static void InitLocatorResources() { Q_INIT_RESOURCE(locator); }

namespace locator {

void RegisterLocatorIcons() {
    InitLocatorResources();
    platform::qt::RegisterIconFile(IDI_LOCATOR, QStringLiteral(":/locator/icons/locator.svg"));
    platform::qt::RegisterIconFile(IDI_BROWSE, QStringLiteral(":/locator/icons/browse.svg"));
    platform::qt::RegisterIconFile(IDI_BROWSER, QStringLiteral(":/locator/icons/browser.svg"));
}

}  // namespace locator
