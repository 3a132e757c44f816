// The body of a GUI test program's main: one application object on the offscreen platform
// (unless the environment names another display), not quitting when its last window
// closes, with the window kit's host services installed and the program's icons
// registered as the program has them; then every GoogleTest test.
#pragma once

namespace testsupport {

int RunQtTests(int argc, char** argv, void (*registerIcons)());

}  // namespace testsupport
