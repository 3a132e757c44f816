// Tip of the Day: template 204, a panel in which the dialog paints a grey strip with the
// light bulb, the heading "Did you know..." and the current tip, "Next tip", the check box
// "Show tips on startup" and OK.
//
// The tips file stays open for the dialog's whole life. Every opening starts with the first
// tip; "Next tip" shows the next one, from the start again after the last. OK stores the
// check box as the "Tips" value (when ConfigKey exists); Esc and the close box store
// nothing. A file that cannot be opened any more leaves the dialog without a tip and with
// "Next tip" disabled; a file that holds no tip shows none; a file that cannot be rewound
// says "Trouble reading the tips file" and keeps the tip it shows.
#pragma once

#include <QPixmap>
#include <filesystem>
#include <functional>
#include <string>

#include "editor/TipsFile.h"
#include "platform/qt/TemplateDialog.h"

namespace editor {

class TipDialog : public platform::qt::TemplateDialog {
    Q_OBJECT

public:
    // How the dialog opens its tips file; by default TipsFile::Open of the path.
    using Opener = std::function<bool(TipsFile&)>;

    TipDialog(const std::filesystem::path& tipsPath, QWidget* owner);
    TipDialog(Opener open, QWidget* owner);
    ~TipDialog() override;

    // The current tip as read, line end included (empty before the first).
    const std::string& CurrentTip() const { return tipText_; }
    // The control rectangles the painting uses, in the dialog's client coordinates.
    QRect PanelRect() const;
    QRect TextRect() const;
    QRect BulbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Paint { Full, TextOnly };

    static INT_PTR Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnNextTip();
    void OnOk();
    void OnCancel();
    void ReadNextTip();
    void PaintTip(QPainter& painter, Paint what);

    Opener open_;
    TipsFile tipsFile_;
    std::string tipText_;
    QPixmap bulb_;
};

}  // namespace editor
