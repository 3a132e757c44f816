/*
 * Keeps one process-wide map from resource number to icon, built on first use. Registering a
 * number again replaces its icon; looking up an unregistered one gives a null QIcon and adds no
 * entry.
 */
#include "platform/qt/IconRegistry.h"

#include <map>

namespace platform::qt {
namespace {
std::map<int, QIcon>& Icons() {
    static std::map<int, QIcon> icons;
    return icons;
}
}  // namespace

void RegisterIcon(int resourceId, const QIcon& icon) { Icons()[resourceId] = icon; }

void RegisterIconFile(int resourceId, const QString& path) {
    RegisterIcon(resourceId, QIcon(path));
}

void UnregisterIcon(int resourceId) { Icons().erase(resourceId); }

QIcon IconFor(int resourceId) {
    auto it = Icons().find(resourceId);
    return it == Icons().end() ? QIcon() : it->second;
}

bool HasIcon(int resourceId) { return Icons().count(resourceId) != 0; }

}  // namespace platform::qt
