// Quillet's main window: menus, toolbar and status bar made from the command table, the
// splitter with the category tree on the left and the shown category's window on the
// right, and the one settings document of the run with its commands (open, save, the
// question about unsaved changes, close) and the user's offline switch.
//
// Keys reach the command handlers through the frame's accelerator table (Accelerators.h),
// built from the command table: a key of the table is taken before any widget of the frame
// sees it, whatever has the focus, and its command runs once, as a queued call after the key
// event (so a command may open a modal window or replace the pane that had the focus); a
// greyed command still runs from its key and every handler checks its own preconditions. A
// focused text field still edits its text with the key (Del deletes a character in the
// password box and also gives ID_SITE_DELETE). The menus show the keys; their actions'
// shortcuts never fire. CommandStarted tells every run of the handler.
//
// Pages and site lists never touch the modified flag: they post UWM_DOCUMENT_CHANGED, which
// the frame receives as a queued call once the edit that caused it has finished
// (PostDocumentChanged).
// Between events, at the moment the event loop is about to wait, the idle pass shows the
// offline state and brings the toolbar up to date; no timer runs.
//
// The site lists: the right pane's site-list slot (SiteListPane.h) holds a SiteListView
// while the Allowed or Banned node is selected; the site commands go to it (OnCommand).
// The frame keeps what the two views share: sortMode and failedHosts. The tree takes drops
// through its CategoryDropTarget.
//
// The seam for the hyperlink checker: Post, the queued call on the frame's thread that its
// four messages (UWM_CHECK_RESULT ... UWM_CHECK_STEP) take, with MarkSite and FindSite of
// the shown view (ShownSiteListView) and the frame's FailedHostList / IsFailedHost.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "config/ConfigDocument.h"
#include "editor/CommandState.h"
#include "editor/CommandTable.h"
#include "editor/FailedHosts.h"
#include "editor/GeneralPage.h"
#include "editor/HyperlinkChecker.h"
#include "editor/SchedulePage.h"
#include "editor/SiteListPane.h"

class QSplitter;
class QToolBar;
class QMenu;

namespace platform::qt {
class AcceleratorTable;
class IdleHook;
}  // namespace platform::qt

namespace editor {

class CategoryTree;
class EditorStatusBar;
class SiteListView;

class EditorFrame : public QMainWindow {
    Q_OBJECT

public:
    struct Options {
        // Loads the built-in default document (ConfigDocument::LoadDefault unless replaced).
        std::function<bool(config::ConfigDocument&)> loadDefault;
        // Makes the views of the site lists; none: SiteListViews.
        SiteListPaneFactory siteLists;
        // Where the tips file and the help pages are looked for, in order; empty: beside
        // the program, then in its installed data folder.
        std::vector<std::filesystem::path> programFileFolders;
        // The hyperlink check's connection check; empty: InternetCheckConnectionA with
        // FLAG_ICC_FORCE_CONNECTION.
        ConnectionCheckFunction connectionCheck;
    };
    enum class CreateResult {
        Created,
        WindowFailed,     // the window could not be made: the program ends with 0
        InvalidResource,  // not even the default document: "Invalid resource", then 1
    };
    enum class PageAction { Keep, Destroy };

    explicit EditorFrame(Options options = {});
    ~EditorFrame() override;

    // Frame creation, in the window kit's order; the window stays hidden.
    CreateResult Create();

    // --- operations other parts use -------------------------------------------------------
    void SetModified(bool modified);
    // "name - Palisar config", or "Palisar config" alone without a name.
    void SetTitle(const std::optional<QString>& name);
    void SaveCurrentPage(PageAction action);
    void RebuildCurrentPane();
    void FillCategoryTree();
    void UpdateSiteCommands();
    // Every command, from menus, toolbar, keys and posted requests.
    void OnCommand(int id);
    // A queued call on the frame's thread (a posted message): it runs after the event
    // being handled now, and not at all once the frame is gone. Callable from any thread
    // while the frame lives.
    void Post(std::function<void()> call);
    void PostDocumentChanged();
    void PostUpdateCommands();

    // --- state ----------------------------------------------------------------------------
    config::ConfigDocument& Document() { return document_; }
    const CommandStateTable& CommandState() const { return commandState_; }
    CategoryTree* Tree() const { return tree_; }
    QSplitter* Splitter() const { return splitter_; }
    QToolBar* ToolBar() const { return toolbar_; }
    EditorStatusBar* Status() const { return statusBar_; }
    // The window in the right pane, null when it shows none.
    QWidget* RightPaneWindow() const;
    int ShownCategory() const { return shownCategory_; }
    GeneralPage& General() { return general_; }
    SchedulePage& Schedule() { return schedule_; }
    SiteListPane* ShownSiteList() const { return siteList_.get(); }
    // The shown SiteListView, null when no list (or another kind of pane) is shown.
    SiteListView* ShownSiteListView() const;
    // sortMode, shared by both views: 0 not sorted, 1 ascending, 2 descending.
    int SortMode() const { return sortMode_; }
    void SetSortMode(int mode) { sortMode_ = mode; }
    // failedHosts, kept for the whole run.
    FailedHosts& FailedHostList() { return failedHosts_; }
    const FailedHosts& FailedHostList() const { return failedHosts_; }
    bool IsFailedHost(std::string_view name) const { return failedHosts_.Contains(name); }
    // The main menu's action of a command, the toolbar's, null when there is none.
    QAction* MenuAction(int id) const;
    QAction* ToolbarAction(int id) const;
    // Menu 204 of the tree's site-list nodes, and menu 205 of the site lists ("Open" its
    // default item); both take the command-state table's states as they open.
    QMenu* SiteNodeMenu() const { return treeMenu_; }
    QMenu* SiteListMenu() const { return siteMenu_; }
    platform::qt::AcceleratorTable* Accelerators() const { return accelerators_; }
    platform::qt::IdleHook* Idle() const { return idle_; }
    bool IsToolbarShown() const { return toolbarShown_; }
    // Whether the user works offline (the shared connected state; a failed query: online).
    static bool IsOffline();

    // --- the hyperlink check (ID_SITE_CHECK) -------------------------------------------------
    // CheckHyperlinks: the selected sites of the shown view, "http://" + name each, checked
    // in the background; results mark the sites (MarkSite) and update failedHosts.
    void CheckHyperlinks();
    // Cancels the running check and waits for its batch; at a new check and at the close.
    void StopCheck();
    bool IsCheckRunning() const { return checker_->IsRunning(); }
    // The progress bar in the default pane while a check runs, null otherwise.
    QProgressBar* CheckProgressBar() const { return checkProgressBar_; }

signals:
    // The window closed; the event loop ends with exit status 1.
    void Closed();
    // A popup menu of the frame opened (tests watch it).
    void PopupOpened(QMenu* menu);
    // A check started and its progress bar shows (tests watch it).
    void CheckProgressShown(QProgressBar* bar);
    // A command reached the command handler (OnCommand), from a menu, a toolbar button, a
    // key or a posted request; tests count them.
    void CommandStarted(int id);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    QMenu* createPopupMenu() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Answer { GoOn, Stop };

    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    bool LoadDocument();
    QAction* MakeAction(int id, const QString& label, const QKeySequence& shortcut, QObject* owner);
    QMenu* MakePopup(const std::vector<PopupItem>& items);
    void WatchMenu(QMenu* menu);
    void ShowCategory();
    void ShowInRightPane(QWidget* window);
    void OnIdle();
    void ShowOfflineState();
    const std::vector<std::filesystem::path>& ProgramFileFolders() const;

    // Document commands.
    void NewInstance();
    void Open();
    void Save();
    void SaveAs();
    Answer AskToSaveChanges();
    void ToggleOffline();
    void ToggleToolbar();
    void ToggleStatusBar();

    // The checker's four messages, received on the frame's thread.
    class CheckPoster;
    void CreateChecker();
    void OnCheckResult(const std::string& address, bool reached);
    void OnCheckStarted(std::size_t count);
    void OnCheckStep();
    void OnCheckFinished();

    Options options_;
    config::ConfigDocument document_;
    CommandStateTable commandState_;
    QToolBar* toolbar_ = nullptr;
    EditorStatusBar* statusBar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* rightPane_ = nullptr;
    CategoryTree* tree_ = nullptr;
    QMenu* treeMenu_ = nullptr;
    QMenu* siteMenu_ = nullptr;
    GeneralPage general_;
    SchedulePage schedule_;
    std::unique_ptr<SiteListPane> siteList_;
    int sortMode_ = 0;
    FailedHosts failedHosts_;
    int shownCategory_ = 0;
    bool toolbarShown_ = true;
    platform::qt::AcceleratorTable* accelerators_ = nullptr;
    platform::qt::IdleHook* idle_ = nullptr;
    std::vector<QMenu*> menus_;
    // The checker's threads post through checkPoster_; StopCheck ends them before either goes.
    std::unique_ptr<CheckPoster> checkPoster_;
    std::unique_ptr<HyperlinkChecker> checker_;
    QPointer<QProgressBar> checkProgressBar_;
};

}  // namespace editor
