// File > New: another process of this program's own executable, named by its full path,
// with no arguments, this process's environment and working folder, and no descriptors but
// the standard ones. The new process is independent: it is never waited for, and a failure
// to start it is not reported. It opens the registered document like any other start.
#pragma once

#include <QString>

namespace editor {

// True when the process was started; its id in *pid when given.
bool StartAnotherInstance(qint64* pid = nullptr);

// Test seam: the executable to start instead of this program's own (empty: its own).
void SetInstanceProgramForTest(const QString& program);

}  // namespace editor
