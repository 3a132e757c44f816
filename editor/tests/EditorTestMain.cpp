// main of the editor's frame tests: one application object on the offscreen platform (or
// the display the environment names) with Quillet's icons registered, as quillet has them.
#include "editor/EditorIcons.h"
#include "testsupport/QtTestMain.h"

int main(int argc, char** argv) {
    return testsupport::RunQtTests(argc, argv, editor::RegisterEditorIcons);
}
