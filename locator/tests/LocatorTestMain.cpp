// main of the dialog tests: one application object on the offscreen platform with
// Tandrel's icons registered, as tandrel has them.
#include "locator/LocatorIcons.h"
#include "testsupport/QtTestMain.h"

int main(int argc, char** argv) {
    return testsupport::RunQtTests(argc, argv, locator::RegisterLocatorIcons);
}
