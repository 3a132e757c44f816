// What the General and the Schedule page share: a child dialog built from its template,
// shown in a scrolling view in the right pane of the frame's splitter. The page object lives
// as long as the frame; its window only while it is shown. Each new window loads from the
// document again, and the page writes its controls back when it is left or before a save.
// Changes are announced through the frame's posted UWM_DOCUMENT_CHANGED.
#pragma once

#include <QPointer>
#include <functional>

#include "platform/DialogTemplate.h"
#include "platform/qt/ScrollView.h"
#include "platform/qt/TemplatePage.h"

namespace config {
class ConfigDocument;
}

namespace editor {

class SettingsPage {
public:
    using Notification = platform::qt::TemplatePage::Notification;

    // `documentChanged` posts UWM_DOCUMENT_CHANGED to the frame.
    explicit SettingsPage(std::function<void()> documentChanged);
    virtual ~SettingsPage();
    SettingsPage(const SettingsPage&) = delete;
    SettingsPage& operator=(const SettingsPage&) = delete;

    // The frame hands over its document before every creation (a non-owning reference).
    void SetDocument(config::ConfigDocument* document) { document_ = document; }

    // Creates the window hidden, as a child of `parent`, and loads it from the document.
    // Returns the scrolling view that holds it, to be shown by the frame; null when the
    // window cannot be made.
    platform::qt::ScrollView* Create(QWidget* parent);
    // Writes the controls into the document; nothing without a window.
    void Save();
    void Destroy();

    bool HasWindow() const { return page_ != nullptr; }
    platform::qt::TemplatePage* Window() const { return page_; }
    platform::qt::ScrollView* View() const { return view_; }

protected:
    virtual platform::DialogTemplate Template() const = 0;
    virtual void Load() = 0;
    virtual void Store() = 0;
    virtual void OnNotified(int id, Notification notification) = 0;

    config::ConfigDocument& Document() const { return *document_; }
    platform::qt::TemplatePage& Page() const { return *page_; }
    bool IsVisible() const;
    void PostDocumentChanged() const;

private:
    std::function<void()> documentChanged_;
    config::ConfigDocument* document_ = nullptr;
    QPointer<platform::qt::ScrollView> view_;
    QPointer<platform::qt::TemplatePage> page_;
};

}  // namespace editor
