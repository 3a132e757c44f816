// The fixture of the site list tests: the real frame on a registered document whose two
// lists hold the names a test gives (in document order), with helpers that read the shown
// view and the document back, select items, and deliver drag events the way the window
// system delivers them (enter, move, drop) with real QMimeData.
#pragma once

#include <gmock/gmock.h>

#include <QMimeData>
#include <QPoint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FrameFixture.h"
#include "editor/SiteListView.h"

class QWidget;

namespace testsupport {

using editor::SiteListView;  // the view these helpers drive

class SiteListFixture : public FrameFixture {
protected:
    void TearDown() override;

    // Registers a document with these lists (and these element texts, such as
    // {"Palisar/general/mode", "1"}) and starts the frame on it, clean.
    EditorFrame& StartWithSites(
        const std::vector<std::string>& allowed, const std::vector<std::string>& banned,
        const std::vector<std::pair<std::string, std::string>>& values = {});
    // Selects the node of a list and returns its view.
    SiteListView& Show(int category);
    SiteListView& View();
    // The names the shown view holds, in view order.
    std::vector<std::string> ViewNames();
    // The names of a list of the frame's document, in document order.
    std::vector<std::string> DocumentNames(bool allowed);
    // Selects exactly these items of the shown view.
    void SelectItems(const std::vector<int>& items);
    bool Modified() { return Frame().Document().Modified() != 0; }

    // Delivers a drag with `data` onto `target` at `point` (in the widget's coordinates):
    // enter, move, then the drop when the move was accepted. Returns the drop's effect
    // (Qt::IgnoreAction when refused or not dropped); `entered` and `moved` tell what the
    // first two answered.
    struct DragResult {
        bool entered = false;
        Qt::DropAction moved = Qt::IgnoreAction;
        Qt::DropAction dropped = Qt::IgnoreAction;
    };
    static DragResult DragOnto(QWidget* target, QPoint point, const QMimeData& data,
                               Qt::DropActions allowed, Qt::KeyboardModifiers keys = {},
                               bool drop = true);
    // The centre of a tree node, in the tree's viewport.
    QPoint NodePoint(int category);
    QWidget* TreeViewport();
};

// What browsers offer for a dragged link.
std::unique_ptr<QMimeData> FirefoxLink(const std::string& url, bool uriList = true);
std::unique_ptr<QMimeData> ChromiumLink(const std::string& url);
std::unique_ptr<QMimeData> NetscapeLink(const std::string& url);
QByteArray Utf16(const std::string& text);

}  // namespace testsupport
