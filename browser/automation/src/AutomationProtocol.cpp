/*
 * Builds and reads the one-line answers of the automation channel, and checks that a folder and a
 * connected peer belong to the current user. OkAnswer and ErrorAnswer write the lines that
 * ParseAnswer turns back into an HRESULT and a value. The functions share no state, and both
 * ownership checks answer false when a system call fails.
 */
#include "browser/AutomationProtocol.h"

#include "platform/LogFailure.h"
#include "platform/RuntimeFolder.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

namespace browser::automation {

bool IsPrivateFolder(const QString& folder) {
    // Through the descriptor that opened it: a link is refused on the way in.
    const QByteArray path = QFile::encodeName(folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // The mask rejects every group and other permission bit: 0700 & 077 is 0 and passes, 0750 &
    // 077 is 050 and fails.
    const bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) &&
                    info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    ::close(fd);
    return ok;
}

// A null value gives a bare "OK", an empty but non-null one "OK " with its space; ParseAnswer
// yields a null array for both.
QByteArray OkAnswer(const QByteArray& value) { return value.isNull() ? "OK" : "OK " + value; }

QByteArray ErrorAnswer(HRESULT hr) {
    return "ERR " + QByteArray::number(static_cast<quint32>(hr), 16).toUpper();
}

// On any failure *value is left untouched, and a malformed line gives E_FAIL.
HRESULT ParseAnswer(QByteArrayView line, QByteArray* value) {
    if (line == "OK" || line.startsWith("OK ")) {
        if (value) *value = line.size() > 3 ? line.sliced(3).toByteArray() : QByteArray();
        return S_OK;
    }
    if (!line.startsWith("ERR ")) return E_FAIL;
    const QByteArrayView digits = line.sliced(4);
    // Eight hex digits fill the 32-bit code; a ninth would shift the first one out.
    if (digits.isEmpty() || digits.size() > 8) return E_FAIL;
    quint32 code = 0;
    for (char c : digits) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0) return E_FAIL;
        code = code << 4 | static_cast<quint32>(digit);
    }
    // An "error" that is no failure would read as success to the caller.
    const auto hr = static_cast<HRESULT>(code);
    return FAILED(hr) ? hr : E_FAIL;
}

QString PrivateFolder() {
    const platform::Result<std::string> folder =
        platform::PrivateRuntimeFolder("palisar-automation");
    if (!folder) {
        platform::LogFailure("no folder for the automation channel", folder.error());
        return QString();
    }
    return QFile::decodeName(QByteArray::fromStdString(*folder));
}

bool IsSameUserPeer(long long socketDescriptor) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, so the peer cannot simply claim a user in its
    // request.
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) !=
        0)
        return false;
    return peer.uid == ::geteuid();
}

}  // namespace browser::automation
