/*
 * Reads and writes the user's home page as a string value in the registry. Reading falls back to
 * the built-in start page whenever the key or value cannot be read, has another type, is blank or
 * names an address that may not be opened.
 */
#include "browser/BrowserSettings.h"

#include "browser/NavigationRules.h"
#include "platform/Registry.h"

#include <QByteArray>
#include <vector>

namespace browser {

QString ReadStartPage() {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kBrowserSettingsKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return QString::fromLatin1(kDefaultStartPage);
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query asks for type and size only, so the buffer below fits the value.
    if (RegQueryValueExA(key.get(), kStartPageValue, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size == 0)
        return QString::fromLatin1(kDefaultStartPage);
    std::vector<BYTE> data(size);
    if (RegQueryValueExA(key.get(), kStartPageValue, &type, data.data(), &size) != ERROR_SUCCESS)
        return QString::fromLatin1(kDefaultStartPage);
    // The length stops at the first zero byte or at the stored size, so a value without a
    // terminator is not read past its end.
    QString page =
        QString::fromUtf8(
            reinterpret_cast<const char*>(data.data()),
            static_cast<qsizetype>(qstrnlen(reinterpret_cast<const char*>(data.data()), size)))
            .trimmed();
    // The setting is outside input: it opens web pages and files, never an engine page.
    if (page.isEmpty() || !IsOpenableForOthers(UrlFromText(page)))
        return QString::fromLatin1(kDefaultStartPage);
    return page;
}

bool WriteStartPage(const QString& url) {
    UniqueHKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kBrowserSettingsKey, KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return false;
    QByteArray text = url.toUtf8();
    return RegSetValueExA(key.get(), kStartPageValue, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.constData()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace browser
