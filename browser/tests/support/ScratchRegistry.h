// Points the registry stand-in (XDG_CONFIG_HOME) and the runtime folder (XDG_RUNTIME_DIR) of
// this test process at a fresh 0700 folder for the life of the object.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

namespace browser::testing {

class ScratchRegistry {
public:
    ScratchRegistry() {
        QFile::setPermissions(
            dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(dir_.path()).mkpath(QStringLiteral("config"));
        QDir(dir_.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(
            dir_.path() + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_CONFIG_HOME", qPrintable(dir_.path() + QStringLiteral("/config")), 1);
        ::setenv("XDG_RUNTIME_DIR", qPrintable(dir_.path() + QStringLiteral("/runtime")), 1);
    }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

}  // namespace browser::testing
