#include "browser/NavigationRules.h"

#include <QByteArray>
#include <QStringList>

namespace browser {
namespace {

// The engine's debug pages that crash, hang, kill or exhaust a process (or end it on
// purpose), by host. Any other name holding one of kDebugWords is refused as well, so a
// page added to the engine under a telling name is refused without a new entry here.
const char* const kDebugHosts[] = {
    "badcastcrash",
    "checkcrash",
    "crash",
    "crashdump",
    "delayeduithreadhang",
    "gpuclean",
    "gpucrash",
    "gpuhang",
    "gpu-java-crash",
    "hang",
    "heapcorruptioncrash",
    "inducebrowsercrashforrealz",
    "inducebrowserdcheckforrealz",
    "inducebrowserheapcorruption",
    "kill",
    "memory-exhaust",
    "memory-pressure-critical",
    "memory-pressure-moderate",
    "ppapiflashcrash",
    "ppapiflashhang",
    "quit",
    "restart",
    "shorthang",
    "uithreadhang",
};
const char* const kDebugWords[] = {"crash",   "hang",       "kill",           "dcheck",
                                   "exhaust", "corruption", "memory-pressure"};

bool IsDebugName(const QByteArray& name) {
    for (const char* host : kDebugHosts)
        if (name == host) return true;
    for (const char* word : kDebugWords)
        if (name.contains(word)) return true;
    return false;
}

// The name the engine reads after "chrome:" or "about:": leading slashes (and
// backslashes) skipped, user info dropped, cut at the path, query, fragment or port,
// escapes decoded, lower case, trailing dots removed.
QByteArray EngineName(QByteArray rest) {
    qsizetype start = 0;
    while (start < rest.size() && (rest[start] == '/' || rest[start] == '\\')) ++start;
    rest = rest.mid(start);
    qsizetype end = 0;
    while (end < rest.size() && !QByteArray("/\\?#").contains(rest[end])) ++end;
    QByteArray authority = rest.left(end);
    const qsizetype at = authority.lastIndexOf('@');
    if (at >= 0) authority = authority.mid(at + 1);
    const qsizetype colon = authority.indexOf(':');
    if (colon >= 0) authority = authority.left(colon);
    QByteArray name = QByteArray::fromPercentEncoding(authority).toLower();
    while (name.endsWith('.')) name.chop(1);
    return name;
}

}  // namespace

QUrl UrlFromText(const QString& text) { return QUrl::fromUserInput(text.trimmed()); }

bool IsEngineDebugUrl(const QUrl& url) {
    // Decoded once into bytes as the engine would receive them, then read by hand: QUrl's
    // own parse of "chrome:crash" has no host, the engine's does.
    QByteArray text = url.toEncoded();
    for (int depth = 0; depth < 16; ++depth) {
        const qsizetype colon = text.indexOf(':');
        if (colon <= 0) return false;
        QByteArray scheme = text.left(colon).toLower().trimmed();
        QByteArray rest = text.mid(colon + 1);
        if (scheme == "view-source") {
            text = QByteArray::fromPercentEncoding(rest).trimmed();
            continue;
        }
        if (scheme != "chrome" && scheme != "about") return false;
        return IsDebugName(EngineName(rest));
    }
    return true;  // view-source: nested without end is no address anyone needs
}

bool IsOpenableForOthers(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("file")) return true;
    return scheme == QLatin1String("about") &&
           url.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0;
}

}  // namespace browser
