/*
 * Creates the Qt application, installs the host services, then registers the icons.
 */
#include "testsupport/GuiApplication.h"

namespace testsupport {

GuiApplication::GuiApplication(int& argc, char** argv, void (*registerIcons)())
    : application_(argc, argv), installed_(&host_) {
    registerIcons();
}

}  // namespace testsupport
