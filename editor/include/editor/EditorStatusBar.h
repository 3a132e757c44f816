// The frame's status bar: the default pane (the remaining width, "Ready" or a command's
// prompt) and the offline pane (identifier 61410: "Working Online" or "Working Offline"
// with a 16 x 16 icon, as wide as "Working Offline" plus 20 pixels for the icon). While a
// menu item is highlighted the bar switches to one simple pane that shows the item's
// prompt; when the menu closes, the panes come back. A double click on the offline pane
// asks for ID_WORK_OFFLINE; double clicks elsewhere do nothing.
#pragma once

#include <QLabel>
#include <QStatusBar>

namespace editor {

class OfflinePane : public QWidget {
    Q_OBJECT

public:
    explicit OfflinePane(QWidget* parent = nullptr);

    // Shows the state; returns whether the text or icon changed.
    bool Show(bool offline);
    QString Text() const { return text_->text(); }
    int IconId() const { return iconId_; }

signals:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* icon_;
    QLabel* text_;
    int iconId_ = 0;
};

class EditorStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit EditorStatusBar(QWidget* parent = nullptr);

    QLabel* DefaultPane() const { return defaultPane_; }
    OfflinePane* Offline() const { return offline_; }

    // The simple pane of a highlighted menu item (an empty text for an item without a
    // prompt); LeaveSimple brings the panes back.
    void ShowSimple(const QString& text);
    void LeaveSimple();
    bool IsSimple() const { return simple_->isVisible() || simpleMode_; }
    QString SimpleText() const { return simple_->text(); }

private:
    QLabel* defaultPane_;
    QLabel* simple_;
    OfflinePane* offline_;
    bool simpleMode_ = false;
};

}  // namespace editor
