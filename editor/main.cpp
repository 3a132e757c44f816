// quillet: the Palisar settings editor. It takes no arguments. It opens the settings
// document the registry names (the location Tandrel records), or the built-in default
// document titled "Untitled". Exit status: 1 after the window closes, 0 when the window
// cannot be created, 1 after "Invalid resource" when not even the default document can be
// used.
#include <QApplication>

#include "editor/EditorIcons.h"
#include "editor/Quillet.h"
#include "palisar/StandardOptions.h"
#include "platform/HostServices.h"
#include "platform/qt/QtHostServices.h"
#include "platform/qt/WindowSystemCheck.h"

#include <cstdio>

namespace {
// A window that cannot be created ends the program with 0, as a frame that fails to
// appear does.
constexpr int kWindowNotCreated = 0;
constexpr palisar::ProgramInfo kQuillet{
    "quillet", "",
    "The Palisar settings editor. It opens the settings document that Tandrel recorded\n"
    "(HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\2.0, value \"config\", kept in\n"
    "~/.config/palisar/registry/), or the built-in default document, titled \"Untitled\",\n"
    "when none is recorded or it cannot be used. Every save makes running browsers read\n"
    "the recorded document again. It takes no other arguments.\n"
    "\n"
    "Its tips (Tips.tip) and help pages (help/index.html) are looked for beside the\n"
    "program, then in the installed data folder (PREFIX/share/palisar for PREFIX/bin).\n"
    "\n"
    "Exit status: 1 after the window closes; 0 when the window cannot be created (no window\n"
    "system); 1 after \"Invalid resource\" when not even the built-in default document can be\n"
    "used."};
}  // namespace

int main(int argc, char** argv) {
    if (const auto status = palisar::HandleStandardOptions(argc, argv, kQuillet)) return *status;
    if (const auto why = platform::qt::WhyNoWindowSystem(argc, argv)) {
        std::fprintf(stderr, "quillet: %s\n", why->c_str());
        return kWindowNotCreated;
    }
    platform::qt::EndWithoutWindowSystemAs(kWindowNotCreated);
    QApplication application(argc, argv);
    platform::qt::WindowSystemStarted();
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    // The program ends when its frame closes, with the frame's own exit status.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::qt::QtHostServices host;
    platform::ScopedHostServices installed(&host);
    editor::RegisterEditorIcons();
    return editor::RunQuillet();
}
