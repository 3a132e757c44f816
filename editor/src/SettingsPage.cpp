/*
 * Manages the life of one settings page's widgets. Create builds a hidden scroll view around a
 * page made from the template and fills it through Load, Save hands the controls to Store, and
 * Destroy removes the widgets. The document must be set before Create, which otherwise returns
 * null.
 */
#include "editor/SettingsPage.h"

#include <utility>

namespace editor {

SettingsPage::SettingsPage(std::function<void()> documentChanged)
    : documentChanged_(std::move(documentChanged)) {}

SettingsPage::~SettingsPage() { Destroy(); }

platform::qt::ScrollView* SettingsPage::Create(QWidget* parent) {
    Destroy();
    if (document_ == nullptr) return nullptr;
    auto* view = new platform::qt::ScrollView(parent);
    view->hide();
    auto* page = new platform::qt::TemplatePage(Template(), view);
    page_ = page;
    view_ = view;
    QObject::connect(page, &platform::qt::TemplatePage::Notified, page,
                     [this](int id, Notification notification) { OnNotified(id, notification); });
    // The scrollable size is the page's own size, set before the controls are loaded.
    view->SetPage(page);
    Load();
    return view;
}

void SettingsPage::Save() {
    if (page_ && document_) Store();
}

void SettingsPage::Destroy() {
    // The page was created as a child of the view, so it is deleted along with it.
    if (view_) delete view_.data();
    view_ = nullptr;
    page_ = nullptr;
}

bool SettingsPage::IsVisible() const { return page_ && page_->isVisible(); }

void SettingsPage::PostDocumentChanged() const {
    if (documentChanged_) documentChanged_();
}

}  // namespace editor
