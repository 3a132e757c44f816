#include "editor/EditorFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "editor/CategoryDropTarget.h"
#include "editor/CategoryTree.h"
#include "editor/EditorResources.h"
#include "CheckPoster.h"
#include "editor/EditorStatusBar.h"
#include "editor/HelpCommands.h"
#include "editor/ProgramFiles.h"
#include "editor/TipsSetting.h"
#include "editor/InstanceLauncher.h"
#include "editor/SiteListView.h"
#include "platform/InternetOption.h"
#include "platform/LogFailure.h"
#include "platform/qt/Accelerators.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/IconRegistry.h"
#include "platform/qt/IdleHook.h"
#include "platform/qt/MessageBox.h"

namespace editor {
namespace {

constexpr int kToolbarIconWidth = 16;
constexpr int kToolbarIconHeight = 15;
constexpr char kCommandProperty[] = "quilletCommand";

QString String(UINT id) { return QString::fromUtf8(LoadEditorString(id)); }

QIcon ToolbarImage(int id) {
    const CommandSpec* command = FindCommand(id);
    if (command == nullptr || command->toolbarPosition == 0) return {};
    return platform::qt::IconFor(IDB_TOOLBAR_FIRST + command->toolbarPosition - 1);
}

bool IsSiteCommand(int id) {
    switch (id) {
        case ID_SITE_NEW:
        case ID_SITE_MODIFY:
        case ID_SITE_DELETE:
        case ID_SITE_OPEN:
        case ID_SITE_CHECK:
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
        case ID_EDIT_PASTE:
        case ID_EDIT_SELECT_ALL:
        case ID_SITES_EXPORT:
        case ID_SITES_IMPORT:
            return true;
        default:
            return false;
    }
}

platform::qt::FileDialogOptions DocumentDialog(bool open) {
    platform::qt::FileDialogOptions options;
    options.title = open ? QStringLiteral("Open") : QStringLiteral("Save As");
    options.filters = {QString::fromUtf8(kXmlFilter)};
    options.defaultExtension = QStringLiteral("xml");
    // The Open dialog takes a typed name that does not exist; Save As asks before it
    // replaces an existing file.
    options.mustExist = false;
    options.promptOverwrite = !open;
    return options;
}

// The default size of a new top-level window: about three quarters of the work area.
QSize DefaultFrameSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return {std::max(640, area.width() * 3 / 4), std::max(480, area.height() * 3 / 4)};
}

}  // namespace

EditorFrame::EditorFrame(Options options)
    : options_(std::move(options)),
      general_([this] { PostDocumentChanged(); }),
      schedule_([this] { PostDocumentChanged(); }) {
    CreateChecker();
    if (!options_.loadDefault) {
        options_.loadDefault = [](config::ConfigDocument& d) {
            return static_cast<bool>(d.LoadDefault());
        };
    }
    if (!options_.siteLists) {
        options_.siteLists = [this](config::ConfigDocument&, bool allowedList, QWidget* parent) {
            return std::make_unique<SiteListView>(*this, allowedList, parent);
        };
    }
}

EditorFrame::~EditorFrame() {
    // No thread of a check may outlive what it posts to.
    StopCheck();
    // The page windows and the list view go before the widgets that hold them.
    siteList_.reset();
    general_.Destroy();
    schedule_.Destroy();
}

EditorFrame::CreateResult EditorFrame::Create() {
    setObjectName(QStringLiteral("EditorFrame"));
    setWindowTitle(String(IDS_TITLE));
    setWindowIcon(platform::qt::IconFor(IDI_PROGRAM));
    resize(DefaultFrameSize());
    // 1-3: the command bar (the menu, showing the toolbar images), then the toolbar on a
    // row of its own.
    CreateMenus();
    CreateToolBar();
    // 4: the status bar with the default and the offline pane.
    CreateStatusBar();
    // 5-6: the splitter as the client window, the tree as its left pane.
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("Splitter"));
    tree_ = new CategoryTree(splitter_);
    rightPane_ = new QWidget(splitter_);
    rightPane_->setObjectName(QStringLiteral("RightPane"));
    auto* rightLayout = new QVBoxLayout(rightPane_);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    splitter_->addWidget(tree_);
    splitter_->addWidget(rightPane_);
    setCentralWidget(splitter_);
    if (winId() == 0 || windowHandle() == nullptr) return CreateResult::WindowFailed;
    // 7: the registered document, else the built-in default.
    if (!LoadDocument()) return CreateResult::InvalidResource;
    // 8: the tree's drop target, and the tree from the document; the right pane shows
    // nothing until it selects a node.
    tree_->SetDropTarget(std::make_unique<CategoryDropTarget>(*this));
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &EditorFrame::ShowCategory);
    connect(tree_, &CategoryTree::SiteListMenuRequested, this,
            [this](const QPoint& at) { treeMenu_->exec(at); });
    FillCategoryTree();
    // 9: a quarter of the client width for the tree, kept in pixels when the frame resizes.
    const int width = this->width();
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({width / 4, width - width / 4});
    tree_->setFocus(Qt::OtherFocusReason);
    // 10: the toolbar and the view toggles in the command-state table.
    commandState_.SetChecked(ID_VIEW_TOOLBAR, true);
    commandState_.SetChecked(ID_VIEW_STATUS_BAR, true);
    UpdateSiteCommands();
    // 11: the keyboard's route to the commands, and idle processing.
    std::vector<platform::qt::Accelerator> keys;
    for (const CommandSpec& command : Commands()) {
        for (const QKeySequence& key : CommandKeys(command)) {
            keys.push_back({key[0], command.id});
        }
    }
    accelerators_ = new platform::qt::AcceleratorTable(this, std::move(keys),
                                                       [this](int id) { OnCommand(id); });
    idle_ = new platform::qt::IdleHook([this] { OnIdle(); }, this);
    // 12: the tip of the day, once the frame is up.
    if (ShowTipsAtStartup()) Post([this] { OnCommand(ID_HELP_TIP); });
    return CreateResult::Created;
}

QAction* EditorFrame::MakeAction(int id, const QString& label, const QKeySequence& shortcut,
                                 QObject* owner) {
    auto* action = new QAction(label, owner);
    action->setData(id);
    action->setIcon(ToolbarImage(id));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Shown in the menu only: the accelerator table delivers the keys, also for greyed
        // commands, and answers their shortcut overrides, so Qt's own shortcut handling never
        // fires them a second time.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    const CommandSpec* command = FindCommand(id);
    if (command && command->checked != CheckRule::None) action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

void EditorFrame::WatchMenu(QMenu* menu) {
    menus_.push_back(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        commandState_.ApplyToMenu(*menu);
        statusBar_->ShowSimple(QString());
        emit PopupOpened(menu);
    });
    connect(menu, &QMenu::hovered, this,
            [this](QAction* action) { statusBar_->ShowSimple(PromptText(CommandOf(action))); });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // Moving from one menu of the bar to the next hides one popup before the next one
        // opens: the panes come back only when no menu is open any more.
        Post([this] {
            if (QApplication::activePopupWidget() == nullptr) statusBar_->LeaveSimple();
        });
    });
}

void EditorFrame::CreateMenus() {
    for (const MenuSpec& layout : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(layout.title));
        menu->setObjectName(MenuLabel(layout.title).remove('&') + QStringLiteral("Menu"));
        for (int id : layout.items) {
            if (id == 0) {
                menu->addSeparator();
                continue;
            }
            const CommandSpec* command = FindCommand(id);
            QAction* action =
                MakeAction(id, MenuLabel(command->menuText), MenuShortcut(command->menuText), menu);
            action->setObjectName(QString::fromUtf8(command->identifier));
            menu->addAction(action);
        }
        WatchMenu(menu);
    }
    treeMenu_ = MakePopup(TreeMenu());
    treeMenu_->setObjectName(QStringLiteral("TreeMenu"));
    siteMenu_ = MakePopup(SiteMenu());
    siteMenu_->setObjectName(QStringLiteral("SiteMenu"));
    for (QAction* action : siteMenu_->actions()) {
        if (CommandOf(action) == ID_SITE_OPEN) siteMenu_->setDefaultAction(action);
    }
}

QMenu* EditorFrame::MakePopup(const std::vector<PopupItem>& items) {
    auto* menu = new QMenu(this);
    for (const PopupItem& item : items) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        menu->addAction(
            MakeAction(item.command, MenuLabel(item.text), MenuShortcut(item.text), menu));
    }
    WatchMenu(menu);
    return menu;
}

void EditorFrame::CreateToolBar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolBar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(kToolbarIconWidth, kToolbarIconHeight));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int id : ToolbarLayout()) {
        if (id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        const CommandSpec* command = FindCommand(id);
        auto* action =
            new QAction(ToolbarImage(id), MenuLabel(command->menuText).remove('&'), toolbar_);
        action->setData(id);
        action->setObjectName(QStringLiteral("toolbar.") + QString::fromUtf8(command->identifier));
        action->setToolTip(ToolTipText(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        toolbar_->addAction(action);
        if (QWidget* button = toolbar_->widgetForAction(action)) {
            button->setProperty(kCommandProperty, id);
            button->installEventFilter(this);
        }
    }
    addToolBar(Qt::TopToolBarArea, toolbar_);
}

void EditorFrame::CreateStatusBar() {
    statusBar_ = new EditorStatusBar(this);
    setStatusBar(statusBar_);
    connect(statusBar_->Offline(), &OfflinePane::DoubleClicked, this,
            [this] { OnCommand(ID_WORK_OFFLINE); });
    ShowOfflineState();
}

bool EditorFrame::LoadDocument() {
    const platform::Result<void> configured = document_.LoadConfigured();
    if (configured) {
        SetModified(false);
        const std::optional<std::string> name = document_.DisplayName();
        SetTitle(name ? std::optional<QString>(QString::fromStdString(*name)) : std::nullopt);
        return true;
    }
    // A missing or unusable registered document falls back without a word to the user; the
    // log says why.
    platform::LogFailure("the built-in default document is used", configured.error());
    if (!options_.loadDefault(document_)) {
        platform::qt::ShowMessageBox(nullptr, QString::fromUtf8(kInvalidResource), QString(),
                                     MB_OK);
        return false;
    }
    SetModified(true);
    SetTitle(String(IDS_UNTITLED));
    return true;
}

void EditorFrame::SetModified(bool modified) {
    document_.SetModified(modified ? 1 : 0);
    commandState_.SetEnabled(ID_FILE_SAVE, modified);
    if (toolbar_) commandState_.UpdateToolBar(*toolbar_);
}

void EditorFrame::SetTitle(const std::optional<QString>& name) {
    setWindowTitle(name ? *name + QStringLiteral(" - ") + String(IDS_TITLE) : String(IDS_TITLE));
}

SiteListView* EditorFrame::ShownSiteListView() const {
    return dynamic_cast<SiteListView*>(siteList_.get());
}

QWidget* EditorFrame::RightPaneWindow() const {
    if (rightPane_ == nullptr || rightPane_->layout()->count() == 0) return nullptr;
    return rightPane_->layout()->itemAt(0)->widget();
}

void EditorFrame::ShowInRightPane(QWidget* window) {
    QLayout* layout = rightPane_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
    if (window == nullptr) return;
    layout->addWidget(window);
    window->show();
}

void EditorFrame::FillCategoryTree() { tree_->Fill(document_); }

void EditorFrame::ShowCategory() {
    SaveCurrentPage(PageAction::Destroy);
    const int category = tree_->SelectedCategory();
    QWidget* window = nullptr;
    switch (category) {
        case CATEGORY_GENERAL:
            general_.SetDocument(&document_);
            window = general_.Create(rightPane_);
            break;
        case CATEGORY_SCHEDULE:
            schedule_.SetDocument(&document_);
            window = schedule_.Create(rightPane_);
            break;
        case CATEGORY_ALLOWED:
        case CATEGORY_BANNED:
            siteList_ = options_.siteLists(document_, category == CATEGORY_ALLOWED, rightPane_);
            if (siteList_) siteList_->Fill();
            window = siteList_ ? siteList_->Widget() : nullptr;
            break;
        default:
            // "sites", or no node: the pane stays empty.
            break;
    }
    shownCategory_ = category;
    ShowInRightPane(window);
    UpdateSiteCommands();
}

void EditorFrame::SaveCurrentPage(PageAction action) {
    const bool destroy = action == PageAction::Destroy;
    if (general_.HasWindow()) {
        general_.Save();
        if (destroy) general_.Destroy();
    } else if (schedule_.HasWindow()) {
        schedule_.Save();
        if (destroy) schedule_.Destroy();
    } else if (siteList_ && destroy) {
        // Every site edit is in the document already; there is nothing to save.
        siteList_.reset();
    }
    if (destroy) ShowInRightPane(nullptr);
}

void EditorFrame::RebuildCurrentPane() {
    QWidget* window = nullptr;
    if (general_.HasWindow()) {
        general_.Destroy();
        general_.SetDocument(&document_);
        window = general_.Create(rightPane_);
    } else if (schedule_.HasWindow()) {
        schedule_.Destroy();
        schedule_.SetDocument(&document_);
        window = schedule_.Create(rightPane_);
    } else if (siteList_) {
        const bool allowed = siteList_->IsAllowedList();
        siteList_.reset();
        siteList_ = options_.siteLists(document_, allowed, rightPane_);
        window = siteList_ ? siteList_->Widget() : nullptr;
    } else {
        return;
    }
    ShowInRightPane(window);
}

void EditorFrame::UpdateSiteCommands() {
    const SiteListPane* list = siteList_.get();
    const bool shown = list != nullptr;
    const int selected = shown ? list->SelectedCount() : 0;
    const int count = shown ? list->ItemCount() : 0;
    // No check can run before the checker exists; the rule already counts it.
    const bool checkRunning = IsCheckRunning();
    for (int id : {ID_SITE_NEW, ID_SITES_EXPORT, ID_SITES_IMPORT}) {
        commandState_.SetEnabled(id, shown);
    }
    commandState_.SetEnabled(ID_SITE_MODIFY, selected == 1);
    for (int id : {ID_SITE_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_SITE_OPEN}) {
        commandState_.SetEnabled(id, selected >= 1);
    }
    commandState_.SetEnabled(ID_EDIT_SELECT_ALL, count >= 1);
    commandState_.SetEnabled(ID_EDIT_PASTE, shown && list->ClipboardOffersSites());
    commandState_.SetEnabled(ID_SITE_CHECK, selected >= 1 && !IsOffline() && !checkRunning);
    if (toolbar_) commandState_.UpdateToolBar(*toolbar_);
}

void EditorFrame::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void EditorFrame::PostDocumentChanged() {
    Post([this] { SetModified(true); });
}

void EditorFrame::PostUpdateCommands() {
    Post([this] { UpdateSiteCommands(); });
}

void EditorFrame::OnCommand(int id) {
    emit CommandStarted(id);
    if (id == ID_SITE_CHECK) {
        CheckHyperlinks();
        return;
    }
    if (IsSiteCommand(id)) {
        // Every site command acts on the shown site list, and on nothing without one.
        if (siteList_) siteList_->HandleCommand(id);
        return;
    }
    switch (id) {
        case ID_FILE_NEW:
            NewInstance();
            break;
        case ID_FILE_OPEN:
            Open();
            break;
        case ID_FILE_SAVE:
            Save();
            break;
        case ID_FILE_SAVE_AS:
            SaveAs();
            break;
        case ID_APP_EXIT:
            // A close request, posted: the close asks its question once this command is done.
            Post([this] { close(); });
            break;
        case ID_WORK_OFFLINE:
            ToggleOffline();
            break;
        case ID_VIEW_TOOLBAR:
            ToggleToolbar();
            break;
        case ID_VIEW_STATUS_BAR:
            ToggleStatusBar();
            break;
        case ID_HELP:
            ShowHelp(ProgramFileFolders());
            break;
        case ID_HELP_WEB:
            OpenWebSite();
            break;
        case ID_HELP_TIP:
            ShowTipOfTheDay(this, ProgramFileFolders());
            break;
        case ID_APP_ABOUT:
            ShowAboutDialog();
            break;
        default:
            break;
    }
}

void EditorFrame::NewInstance() { StartAnotherInstance(); }

const std::vector<std::filesystem::path>& EditorFrame::ProgramFileFolders() const {
    static const std::vector<std::filesystem::path> installed =
        editor::ProgramFileFolders(DataFolders());
    return options_.programFileFolders.empty() ? installed : options_.programFileFolders;
}

EditorFrame::Answer EditorFrame::AskToSaveChanges() {
    if (document_.Modified() == 0 || document_.Location().empty()) return Answer::GoOn;
    const QString name = QString::fromStdString(document_.DisplayName().value_or(std::string()));
    QString text = String(IDS_SAVE_CHANGES);
    text.replace(text.indexOf(QStringLiteral("%s")), 2, name);
    const int answer = platform::qt::ShowMessageBox(this, text, String(IDS_WARNING),
                                                    MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) return Answer::Stop;
    if (answer != IDYES) return Answer::GoOn;
    SaveCurrentPage(PageAction::Keep);
    if (const platform::Result<void> saved = document_.SaveAndNotify(document_.Location());
        !saved) {
        // Going on would lose the changes the user just asked to keep.
        platform::LogFailure("not saved", saved.error());
        platform::qt::ShowMessageBox(this, QString::fromUtf8(kErrorWritingFile), QString(), MB_OK);
        return Answer::Stop;
    }
    SetModified(false);
    return Answer::GoOn;
}

void EditorFrame::Open() {
    const std::optional<QString> chosen = platform::qt::GetOpenFileName(this, DocumentDialog(true));
    if (!chosen) return;
    if (AskToSaveChanges() == Answer::Stop) return;
    // A separate document, which takes the place of the current one only once it loaded and
    // proved valid: after a failure everything stays as it was.
    config::ConfigDocument loaded;
    if (const platform::Result<void> result = loaded.Load(chosen->toStdString()); !result) {
        platform::LogFailure("not opened", result.error());
        platform::qt::ShowMessageBox(this, QString::fromUtf8(kErrorLoadingFile), QString(), MB_OK);
        return;
    }
    document_ = std::move(loaded);
    SetTitle(QFileInfo(*chosen).fileName());
    // The shown window is rebuilt from the new document first, so that the page it writes
    // back when the tree's selection changes holds the new document's own values.
    RebuildCurrentPane();
    FillCategoryTree();
    if (QTreeWidgetItem* general = tree_->GeneralNode()) {
        tree_->setCurrentItem(general);
        general->setSelected(true);
    }
    SetModified(false);
}

void EditorFrame::Save() {
    if (document_.Location().empty()) {
        SaveAs();
        return;
    }
    SaveCurrentPage(PageAction::Keep);
    if (const platform::Result<void> saved = document_.SaveAndNotify(document_.Location())) {
        SetModified(false);
    } else {
        platform::LogFailure("not saved", saved.error());
        platform::qt::ShowMessageBox(this, QString::fromUtf8(kErrorWritingFile), QString(), MB_OK);
    }
}

void EditorFrame::SaveAs() {
    const std::optional<QString> chosen =
        platform::qt::GetSaveFileName(this, DocumentDialog(false));
    if (!chosen) return;
    SaveCurrentPage(PageAction::Keep);
    if (const platform::Result<void> saved = document_.SaveAndNotify(chosen->toStdString())) {
        SetTitle(QFileInfo(*chosen).fileName());
        SetModified(false);
    } else {
        platform::LogFailure("not saved", saved.error());
        platform::qt::ShowMessageBox(this, QString::fromUtf8(kErrorWritingFile), QString(), MB_OK);
    }
}

bool EditorFrame::IsOffline() {
    DWORD state = 0;
    DWORD size = sizeof state;
    return InternetQueryOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &state, &size) != 0 &&
           (state & INTERNET_STATE_DISCONNECTED_BY_USER) != 0;
}

void EditorFrame::ToggleOffline() {
    INTERNET_CONNECTED_INFO info{};
    if (IsOffline()) {
        info.dwConnectedState = INTERNET_STATE_CONNECTED;
        info.dwFlags = 0;
    } else {
        info.dwConnectedState = INTERNET_STATE_DISCONNECTED_BY_USER;
        info.dwFlags = ISO_FORCE_DISCONNECTED;
    }
    // Not examined: the check mark shows the state read back.
    InternetSetOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &info, sizeof info);
    commandState_.SetChecked(ID_WORK_OFFLINE, IsOffline());
}

void EditorFrame::ShowOfflineState() {
    const bool offline = IsOffline();
    commandState_.SetChecked(ID_WORK_OFFLINE, offline);
    statusBar_->Offline()->Show(offline);
}

void EditorFrame::OnIdle() {
    ShowOfflineState();
    commandState_.UpdateToolBar(*toolbar_);
}

void EditorFrame::ToggleToolbar() {
    // The toolbar's row goes; the menus stay.
    toolbarShown_ = !toolbarShown_;
    toolbar_->setVisible(toolbarShown_);
    commandState_.SetChecked(ID_VIEW_TOOLBAR, toolbarShown_);
}

void EditorFrame::ToggleStatusBar() {
    const bool show = statusBar_->isHidden();
    statusBar_->setVisible(show);
    commandState_.SetChecked(ID_VIEW_STATUS_BAR, show);
}

QAction* EditorFrame::MenuAction(int id) const {
    const CommandSpec* command = FindCommand(id);
    if (command == nullptr) return nullptr;
    return findChild<QAction*>(QString::fromUtf8(command->identifier));
}

QAction* EditorFrame::ToolbarAction(int id) const {
    const CommandSpec* command = FindCommand(id);
    if (command == nullptr) return nullptr;
    return findChild<QAction*>(QStringLiteral("toolbar.") + QString::fromUtf8(command->identifier));
}

void EditorFrame::closeEvent(QCloseEvent* event) {
    if (AskToSaveChanges() == Answer::Stop) {
        event->ignore();
        return;
    }
    event->accept();
    // The window goes: a running check is cancelled, and its batch waited for, first.
    StopCheck();
    emit Closed();
}

bool EditorFrame::event(QEvent* event) {
    // Menu prompts go to the simple pane (WatchMenu), never to Qt's status message.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

QMenu* EditorFrame::createPopupMenu() { return nullptr; }

bool EditorFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        bool ok = false;
        const int id = watched->property(kCommandProperty).toInt(&ok);
        if (ok) {
            // Buttons of commands without a prompt string have no tool tip.
            const QString tip = ToolTipText(id);
            if (tip.isEmpty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip,
                                   static_cast<QWidget*>(watched));
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace editor
