#include "browser/AutomationProtocol.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <cerrno>

namespace browser::automation {

bool IsPrivateFolder(const QString& folder) {
    struct stat info {};
    QByteArray path = QFile::encodeName(folder);
    if (::lstat(path.constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

namespace {
// Makes `folder` (one level) 0700 if missing; then checks it.
bool EnsurePrivateFolder(const QString& folder) {
    QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateFolder(folder);
}
}  // namespace

QString PrivateFolder() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists()) {
        base = QStringLiteral("/tmp/palisar-%1").arg(::geteuid());
        if (!EnsurePrivateFolder(base)) return QString();
    }
    QString folder = base + QStringLiteral("/palisar-automation");
    return EnsurePrivateFolder(folder) ? folder : QString();
}

bool IsSameUserPeer(long long socketDescriptor) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) !=
        0)
        return false;
    return peer.uid == ::geteuid();
}

}  // namespace browser::automation
