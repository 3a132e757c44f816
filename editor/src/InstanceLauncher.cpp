#include "editor/InstanceLauncher.h"

#include <QCoreApplication>
#include <QProcess>

namespace editor {
namespace {
QString& ProgramOverride() {
    static QString program;
    return program;
}
}  // namespace

bool StartAnotherInstance(qint64* pid) {
    // The executable's own path (/proc/self/exe), never a name parsed out of a command line.
    const QString program =
        ProgramOverride().isEmpty() ? QCoreApplication::applicationFilePath() : ProgramOverride();
    if (program.isEmpty()) return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    return process.startDetached(pid);
}

void SetInstanceProgramForTest(const QString& program) { ProgramOverride() = program; }

}  // namespace editor
