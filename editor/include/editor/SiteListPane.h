// The right pane's site-list slot: what the frame needs of the view of the Allowed or the
// Banned list while that view is shown. The frame creates a view through the factory it was
// given when the Allowed or Banned node is selected, evaluates the site commands from it
// (UpdateSiteCommands) and hands it the site commands it receives.
//
// A frame without a factory shows an empty right pane for the two lists; the site commands
// then stay disabled, and arriving through their keys or menus they do nothing, as every
// site command does while no list is shown.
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
};

// Makes and fills the view of one list of `document` as a child of `parent`; null when it
// cannot be made (the right pane then stays empty).
using SiteListPaneFactory = std::function<std::unique_ptr<SiteListPane>(
    config::ConfigDocument& document, bool allowedList, QWidget* parent)>;

}  // namespace editor
