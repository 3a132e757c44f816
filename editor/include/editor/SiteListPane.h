// The right pane's site-list slot: what the frame needs of the view of the Allowed or the
// Banned list while that view is shown. The frame creates a view through its factory when
// the Allowed or Banned node is selected and fills it, evaluates the site commands from it
// (UpdateSiteCommands) and hands it the site commands it receives. After Open it puts a
// new, empty view in the old one's place.
//
// The frame's own factory makes a SiteListView (SiteListView.h); tests of the frame's side
// of the slot give it another.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace config {
class ConfigDocument;
}

namespace editor {

class SiteListPane {
public:
    virtual ~SiteListPane() = default;

    // The view's window, a child of the splitter's right pane; the pane owns it.
    virtual QWidget* Widget() = 0;
    virtual bool IsAllowedList() const = 0;
    virtual int SelectedCount() const = 0;
    virtual int ItemCount() const = 0;
    // Whether the clipboard offers sites (for ID_EDIT_PASTE), looked at only when the site
    // commands are evaluated.
    virtual bool ClipboardOffersSites() const = 0;
    // A site command while this view is shown: ID_SITE_NEW to ID_SITE_CHECK, the clipboard
    // commands, Select All, Export and Import.
    virtual void HandleCommand(int id) = 0;
    // FillSiteListView: the list's entries from the document.
    virtual void Fill() = 0;
};

// Makes the (empty, hidden) view of one list of `document` as a child of `parent`; null
// when it cannot be made (the right pane then stays empty).
using SiteListPaneFactory = std::function<std::unique_ptr<SiteListPane>(
    config::ConfigDocument& document, bool allowedList, QWidget* parent)>;

}  // namespace editor
