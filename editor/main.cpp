// quillet: the Palisar settings editor. It takes no arguments. It opens the settings
// document the registry names (the location Tandrel records), or the built-in default
// document titled "Untitled". Exit status: 1 after the window closes, 0 when the window
// cannot be created, 1 after "Invalid resource" when not even the default document can be
// used.
#include <QApplication>

#include "editor/EditorIcons.h"
#include "editor/Quillet.h"
#include "platform/HostServices.h"
#include "platform/qt/QtHostServices.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    // The program ends when its frame closes, with the frame's own exit status.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::qt::QtHostServices host;
    platform::ScopedHostServices installed(&host);
    editor::RegisterEditorIcons();
    return editor::RunQuillet();
}
