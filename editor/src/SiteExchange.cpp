// The site list view's Import Sites and Export Sites: the shown list exchanged with XML,
// HTML and text files (the formats and readers are in config's export and in exchange/).
// Neither command shows a message of its own; exports are written whole or not at all, so
// a failed export never destroys a file that was there.
#include <QGuiApplication>

#include "config/ConfigDocument.h"
#include "editor/EditorFrame.h"
#include "editor/EditorResources.h"
#include "editor/SiteListModel.h"
#include "editor/SiteListView.h"
#include "exchange/SiteListReaders.h"
#include "platform/qt/FileDialog.h"

namespace editor {
namespace {

// The wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString Filter(const char* text) { return QString::fromUtf8(text); }

}  // namespace

void SiteListView::ExportSites() {
    platform::qt::FileDialogOptions options;
    options.title = QStringLiteral("Export Sites");
    options.filters = {Filter(kXmlFilter), Filter(kHtmlFilter), Filter(kTextFilter)};
    options.defaultExtension = QStringLiteral("xml");
    options.mustExist = false;
    options.promptOverwrite = true;
    int filter = 0;
    const std::optional<QString> chosen = platform::qt::GetSaveFileName(&frame_, options, &filter);
    if (!chosen) return;
    WaitCursor wait;
    const config::ConfigDocument& document = frame_.Document();
    const std::string path = chosen->toStdString();
    // The result is not shown.
    switch (filter) {
        case 1:
            document.ExportHtml(ListPath(), path);
            break;
        case 2:
            document.ExportText(ListPath(), path);
            break;
        default:
            document.ExportXml(ListPath(), path);
            break;
    }
}

void SiteListView::ImportSites() {
    platform::qt::FileDialogOptions options;
    options.title = QStringLiteral("Import Sites");
    options.filters = {Filter(kHtmlFilter), Filter(kXmlFilter), Filter(kTextFilter)};
    options.defaultExtension = QStringLiteral("htm");
    options.mustExist = true;
    options.promptOverwrite = false;
    int filter = 0;
    const std::optional<QString> chosen = platform::qt::GetOpenFileName(&frame_, options, &filter);
    if (!chosen) return;
    WaitCursor wait;
    quillet::exchange::ImportNameList names;
    const std::string path = chosen->toStdString();
    // A file that cannot be read yields no names; nothing is said.
    switch (filter) {
        case 1:
            quillet::exchange::ReadXmlSiteList(path, names);
            break;
        case 2:
            quillet::exchange::ReadTextSiteList(path, names);
            break;
        default:
            quillet::exchange::ReadHtmlSiteList(path, names);
            break;
    }
    // The document refuses what no element can be named; the view shows it all the same
    // when it does not hold it yet (until it is filled again).
    for (const std::string& name : names.Names()) AddToDocument(name);
    model_->AppendAbsent(names.Names());
    // Also when every name was there already.
    if (!names.Empty()) frame_.PostDocumentChanged();
}

}  // namespace editor
