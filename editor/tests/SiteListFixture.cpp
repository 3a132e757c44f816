/*
 * Runs the real editor frame on a document that is first built, saved to a file and registered, so
 * StartWithSites comes before the helpers that go through Frame(). Names can be read back from two
 * places, the model of the shown view and the lists of the frame's document, which lets a test
 * compare the two. Drags are sent to a widget as Qt events, each step depending on the answer to
 * the one before. The free functions at the end build the MIME data of dragged links.
 */
#include "SiteListFixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTreeWidgetItem>

#include "config/ConfigDocument.h"
#include "editor/CategoryTree.h"
#include "editor/EditorResources.h"
#include "editor/SiteDropSource.h"
#include "editor/SiteListModel.h"
#include "exchange/NamesText.h"
#include "platform/qt/ShellOpen.h"

namespace testsupport {

using namespace editor;  // the code under test

void SiteListFixture::TearDown() {
    // The runner and the shell recording belong to no fixture object, so without this reset they
    // would carry over into the next test of the process.
    SiteDropSource::SetRunner({});
    platform::qt::SetShellOpenRecording(false);
    platform::qt::ClearRecordedShellOpens();
    FrameFixture::TearDown();
}

EditorFrame& SiteListFixture::StartWithSites(
    const std::vector<std::string>& allowed, const std::vector<std::string>& banned,
    const std::vector<std::pair<std::string, std::string>>& values) {
    config::ConfigDocument document;
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a
    // reference cannot do.
    EXPECT_TRUE(document.LoadDefault());
    for (const auto& [element, text] : values)
        EXPECT_TRUE(document.SetText(element, text)) << element;
    for (const std::string& name : allowed) EXPECT_TRUE(document.AddAllowed(name)) << name;
    for (const std::string& name : banned) EXPECT_TRUE(document.AddBanned(name)) << name;
    const std::string path = File("sites.xml");
    EXPECT_TRUE(document.Save(path));
    Register(path);
    EditorFrame& frame = StartFrame();
    // A frame that starts modified would make the later Modified() checks of a test meaningless.
    EXPECT_EQ(frame.Document().Modified(), 0);
    return frame;
}

SiteListView& SiteListFixture::Show(int category) {
    Select(category);
    return View();
}

SiteListView& SiteListFixture::View() {
    SiteListView* view = Frame().ShownSiteListView();
    EXPECT_NE(view, nullptr);
    // There is no view to refer to, so the run ends here; a recorded failure alone would go on to
    // dereference null.
    if (view == nullptr) std::abort();
    return *view;
}

std::vector<std::string> SiteListFixture::ViewNames() { return View().Model().Names().Names(); }

std::vector<std::string> SiteListFixture::DocumentNames(bool allowed) {
    std::vector<std::string> names;
    const platform::XmlNode list = Frame().Document().Document().SelectSingleNode(
        allowed ? config::kAllowedListPath : config::kBannedListPath);
    // A site is stored as an element whose own name is the site, so the names are read from the
    // children's tags and not from their text.
    for (platform::XmlNode child = list.FirstChild(); child; child = child.NextSibling())
        names.emplace_back(child.Name());
    return names;
}

void SiteListFixture::SelectItems(const std::vector<int>& items) {
    SiteListView& view = View();
    // Select without Clear only adds to the selection, so the old one has to go first. The current
    // index is not moved by either call.
    view.clearSelection();
    for (int item : items) {
        view.selectionModel()->select(view.Model().index(item),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    Settle();
}

SiteListFixture::DragResult SiteListFixture::DragOnto(QWidget* target, QPoint point,
                                                      const QMimeData& data,
                                                      Qt::DropActions allowed,
                                                      Qt::KeyboardModifiers keys, bool drop) {
    DragResult result;
    const QPoint at = point;
    QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    result.entered = enter.isAccepted();
    if (!result.entered) return result;
    // The window system sends a move at the same place right after the enter.
    QDragMoveEvent move(at, allowed, &data, Qt::LeftButton, keys);
    // The move starts out accepted: a target refuses only by ignoring the event or by setting
    // IgnoreAction.
    move.accept();
    QApplication::sendEvent(target, &move);
    result.moved = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    // Without a drop the drag is left hanging over the target, with no leave event, so a test can
    // look at the state during a drag.
    if (!drop) return result;
    if (result.moved == Qt::IgnoreAction) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return result;
    }
    QDropEvent dropEvent(at, allowed, &data, Qt::LeftButton, keys);
    // The drop proposes the action the target chose in its answer to the move.
    dropEvent.setDropAction(result.moved);
    QApplication::sendEvent(target, &dropEvent);
    result.dropped = dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
    return result;
}

QWidget* SiteListFixture::TreeViewport() { return Frame().Tree()->viewport(); }

QPoint SiteListFixture::NodePoint(int category) {
    QTreeWidgetItem* node = Node(category);
    EXPECT_NE(node, nullptr) << category;
    return Frame().Tree()->visualItemRect(node).center();
}

QByteArray Utf16(const std::string& text) {
    const QString string = QString::fromStdString(text);
    QByteArray bytes;
    for (QChar c : string) {
        // Low byte first on every host: "a" (0x0061) becomes 61 00. A character beyond U+FFFF is
        // two QChars and so gives four bytes.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Firefox on X11 offers a dragged link under these types (text/x-moz-url: UTF-16 without
// a byte order mark, "address LF title").
std::unique_ptr<QMimeData> FirefoxLink(const std::string& url, bool uriList) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/x-moz-url"), Utf16(url + "\nExample page"));
    data->setData(QStringLiteral("text/x-moz-url-data"), Utf16(url));
    data->setData(QStringLiteral("text/x-moz-url-desc"), Utf16("Example page"));
    // Without the URI list a reader has to find the address in one of the other types.
    if (uriList) data->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(url));
    data->setData(QStringLiteral("_NETSCAPE_URL"),
                  QByteArray::fromStdString(url + "\nExample page"));
    // This HTML is UTF-16, while ChromiumLink gives the same markup as UTF-8.
    data->setData(QStringLiteral("text/html"), Utf16("<a href=\"" + url + "\">Example page</a>"));
    data->setData(QStringLiteral("text/plain"), QByteArray::fromStdString(url));
    return data;
}

// Chromium-based browsers (and Qt WebEngine through Qt) offer a URI list first.
std::unique_ptr<QMimeData> ChromiumLink(const std::string& url) {
    auto data = std::make_unique<QMimeData>();
    // The URI list ends its line with CR LF here and has no line end in FirefoxLink, so a reader
    // has to cope with both.
    data->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(url + "\r\n"));
    data->setData(QStringLiteral("text/plain"), QByteArray::fromStdString(url));
    data->setData(QStringLiteral("text/plain;charset=utf-8"), QByteArray::fromStdString(url));
    data->setData(QStringLiteral("text/x-moz-url"), Utf16(url + "\nExample page"));
    data->setData(QStringLiteral("_NETSCAPE_URL"),
                  QByteArray::fromStdString(url + "\nExample page"));
    data->setData(QStringLiteral("text/html"),
                  QByteArray::fromStdString("<a href=\"" + url + "\">Example page</a>"));
    data->setData(QStringLiteral("chromium/x-renderer-taint"), QByteArray());
    return data;
}

std::unique_ptr<QMimeData> NetscapeLink(const std::string& url) {
    auto data = std::make_unique<QMimeData>();
    // The only type offered, so a test with this link shows that the address is found in "address
    // LF title" alone.
    data->setData(QStringLiteral("_NETSCAPE_URL"), QByteArray::fromStdString(url + "\nA title"));
    return data;
}

}  // namespace testsupport
