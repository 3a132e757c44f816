// The pictures of Quillet's icons, from the SVG files compiled in by editor.qrc.
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <QtGlobal>
#include <array>

#include "editor/EditorIcons.h"
#include "editor/EditorResources.h"
#include "platform/qt/IconRegistry.h"

// A resource file inside a static library is registered by hand; the macro must stand
// outside any namespace.
static void InitEditorResources() { Q_INIT_RESOURCE(editor); }

namespace editor {
namespace {

// Ties a resource id to a bare file name; Path adds the folder before the name is used.
struct IconFile {
    int id;
    const char* file;
};

constexpr std::array kIcons = {
    IconFile{IDI_PROGRAM, "program.svg"},
    IconFile{IDI_GENERAL_PAGE, "general-page.svg"},
    IconFile{IDI_PASSWORD, "padlock.svg"},
    IconFile{IDI_ONLINE, "drive-online.svg"},
    IconFile{IDI_OFFLINE, "drive-offline.svg"},
    IconFile{IDI_SCHEDULE, "schedule.svg"},
    IconFile{IDI_BROWSER, "browser.svg"},
    IconFile{IDI_SETTINGS_FOLDER, "settings-folder.svg"},
    IconFile{IDI_INTERNET, "internet.svg"},
    IconFile{IDI_WEB_PAGE, "web-page.svg"},
    IconFile{IDI_BANNED_PAGE, "banned-page.svg"},
    IconFile{IDI_SORT_UP, "sort-up.svg"},
    IconFile{IDI_SORT_DOWN, "sort-down.svg"},
    IconFile{IDI_SITE, "site.svg"},
};

// Bitmap 1 of the toolbar, one picture per button in button order.
constexpr std::array<const char*, kToolbarImages> kToolbarFiles = {
    "tb-new.svg",  "tb-open.svg",  "tb-save.svg",      "tb-delete.svg", "tb-cut.svg",
    "tb-copy.svg", "tb-paste.svg", "tb-open-site.svg", "tb-check.svg",  "tb-about.svg",
};

// The tables hold bare names, so the resource folder is written only here: "padlock.svg" becomes
// ":/editor/icons/padlock.svg".
QString Path(const char* file) {
    return QStringLiteral(":/editor/icons/") + QString::fromUtf8(file);
}

// Width and height are logical sizes, before the screen's pixel ratio is applied.
struct BitmapFile {
    int id;
    const char* file;
    int width;
    int height;
};

constexpr std::array kBitmaps = {
    BitmapFile{IDB_LIGHT_BULB, "light-bulb.svg", 26, 32},
    BitmapFile{IDB_LOGO, "logo.svg", 246, 65},
};

}  // namespace

// Searches kBitmaps for the id and draws its SVG at the screen's real resolution; an id not in the
// table gives a null pixmap.
QPixmap EditorBitmap(int id, qreal devicePixelRatio) {
    // Must come before the first use of a ":/editor" path. Both public functions do it, so neither
    // relies on the other having run.
    InitEditorResources();
    for (const BitmapFile& bitmap : kBitmaps) {
        if (bitmap.id != id) continue;
        QSvgRenderer renderer(Path(bitmap.file));
        // Size in device pixels: the 26 by 32 bulb becomes 52 by 64 at ratio 2.
        QPixmap pixmap(QSize(bitmap.width, bitmap.height) * devicePixelRatio);
        // A new QPixmap starts with undefined contents, so what the SVG leaves unpainted would
        // show as garbage.
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            renderer.render(&painter);
        }
        // From here the 52 by 64 pixels count as 26 by 32 again in layouts.
        pixmap.setDevicePixelRatio(devicePixelRatio);
        return pixmap;
    }
    return {};
}

// Toolbar ids come from the position in kToolbarFiles: "tb-save.svg", at index 2, gets
// IDB_TOOLBAR_FIRST + 2. Reordering that array therefore changes which picture a button shows.
void RegisterEditorIcons() {
    InitEditorResources();
    for (const IconFile& icon : kIcons) platform::qt::RegisterIconFile(icon.id, Path(icon.file));
    for (int i = 0; i < kToolbarImages; ++i) {
        platform::qt::RegisterIconFile(IDB_TOOLBAR_FIRST + i, Path(kToolbarFiles[i]));
    }
}

}  // namespace editor
