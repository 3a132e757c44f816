// main of the editor's benchmarks: the run's scratch user environment first (Qt reads
// XDG_RUNTIME_DIR when its application object is made), then one application object on the
// offscreen platform (unless the environment names another) set up as quillet sets its own
// up, then the benchmarks asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "benchsupport/BenchRun.h"
#include "editor/EditorIcons.h"
#include "testsupport/GuiApplication.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchsupport::RunScratch();
    testsupport::GuiApplication application(argc, argv, editor::RegisterEditorIcons);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
