// quillet: the Palisar settings editor. It takes no arguments (only the window kit's own
// options). It opens the settings document the registry names (the location Tandrel
// records), or the built-in default document titled "Untitled". Exit status: 1 after the
// window closes, 0 when the window cannot be created, 1 after "Invalid resource" when not
// even the default document can be used, 2 for arguments it does not take.
#include <QApplication>

#include "editor/EditorIcons.h"
#include "editor/Quillet.h"
#include "palisar/StandardOptions.h"
#include "platform/HostServices.h"
#include "platform/qt/QtHostServices.h"
#include "platform/qt/TerminationSignals.h"
#include "platform/qt/WindowSystemCheck.h"

#include <cstdio>

namespace {
// A window that cannot be created ends the program with 0, as a frame that fails to
// appear does.
constexpr int kWindowNotCreated = 0;
constexpr palisar::ProgramInfo kQuillet{
    .name = "quillet",
    .usage = "",
    .text =
        "The Palisar settings editor. It takes no arguments. It opens the settings document\n"
        "that Tandrel recorded (HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\2.0, value\n"
        "\"config\", kept in ~/.config/palisar/registry/), else the machine's (set up by its\n"
        "administrator), else the built-in default document, titled \"Untitled\", when none\n"
        "is recorded or it cannot be used. Every save makes running browsers read the\n"
        "recorded document again.\n"
        "\n"
        "Its tips (palisar/Tips.tip) and help pages (palisar/help/index.html) are looked for\n"
        "beside the program, then in the data folders ($XDG_DATA_HOME, $XDG_DATA_DIRS), then\n"
        "in the installed data folder (PREFIX/share/palisar for PREFIX/bin).\n"
        "\n"
        "Exit status: 1 after the window closes; 0 when the window cannot be created (no window\n"
        "system); 1 after \"Invalid resource\" when not even the built-in default document can be\n"
        "used; 2 for a command line with arguments.",
    .windowKitOptions = true};
}  // namespace

int main(int argc, char** argv) {
    palisar::CommandLine line;
    if (const auto status = palisar::ReadCommandLine(argc, argv, kQuillet, line)) return *status;
    if (const auto why = platform::qt::WhyNoWindowSystem(argc, argv)) {
        std::fprintf(stderr, "quillet: %s\n", why->c_str());
        return kWindowNotCreated;
    }
    platform::qt::EndWithoutWindowSystemAs(kWindowNotCreated);
    QApplication application(argc, argv);
    platform::qt::WindowSystemStarted();
    // SIGTERM and SIGINT end the program as closing it does, without the question.
    const platform::qt::TerminationSignals termination;
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    // The program ends when its frame closes, with the frame's own exit status.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::qt::QtHostServices host;
    platform::ScopedHostServices installed(&host);
    editor::RegisterEditorIcons();
    return termination.ExitStatus(editor::RunQuillet());
}
