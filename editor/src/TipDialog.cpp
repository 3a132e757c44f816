#include "editor/TipDialog.h"

#include <QCheckBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include "editor/EditorIcons.h"
#include "editor/EditorResources.h"
#include "editor/EditorTemplates.h"
#include "editor/TipsSetting.h"
#include "platform/qt/MessageBox.h"

namespace editor {
namespace {

// The grey strip ends this far left of the text; the line under the bulb lies this far
// below the bitmap.
constexpr int kStripGap = 10;
constexpr int kLineGap = 6;
constexpr int kHeadingPixels = 22;
constexpr int kTextPixels = 16;

// CreateFontA(height, ..., weight, ..., charset 1, ..., pitch and family 0x20, face): a
// Roman (serif) face for the heading, a Swiss (sans) one for the tip.
QFont TipFont(const char* face, int pixels, int weight, QFont::StyleHint family) {
    QFont font(QString::fromLatin1(face));
    font.setPixelSize(pixels);
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setStyleHint(family);
    return font;
}

QString ShownTip(const std::string& tip) {
    // The line end is part of the tip as read; it does not show.
    QString text = QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size()));
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
}

}  // namespace

TipDialog::TipDialog(const std::filesystem::path& tipsPath, QWidget* owner)
    : TipDialog([tipsPath](TipsFile& file) { return file.Open(tipsPath); }, owner) {}

TipDialog::TipDialog(Opener open, QWidget* owner)
    : TemplateDialog(TipTemplate(), owner, &TipDialog::Proc, 0), open_(std::move(open)) {
    setObjectName(QStringLiteral("TipDialog"));
    // The two places only say where the painting goes.
    for (int id : {IDC_BULB, IDC_TIPSTRING}) {
        if (QWidget* place = Control(id)) place->hide();
    }
    bulb_ = EditorBitmap(IDB_LIGHT_BULB, devicePixelRatioF());
}

TipDialog::~TipDialog() = default;

INT_PTR TipDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    auto* self = qobject_cast<TipDialog*>(TemplateDialog::FromHwnd(dialog));
    if (self == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            self->OnInitDialog();
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_NEXT_TIP:
                    self->OnNextTip();
                    return TRUE;
                case IDOK:
                    self->OnOk();
                    return TRUE;
                case IDCANCEL:
                    self->OnCancel();
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

QRect TipDialog::PanelRect() const { return Control(IDC_TIP_PANEL)->geometry(); }
QRect TipDialog::TextRect() const { return Control(IDC_TIPSTRING)->geometry(); }
QRect TipDialog::BulbRect() const { return Control(IDC_BULB)->geometry(); }

void TipDialog::OnInitDialog() {
    // Centred over the owner by the kit's run.
    if (!open_ || !open_(tipsFile_)) {
        Control(IDC_NEXT_TIP)->setEnabled(false);
        return;
    }
    qobject_cast<QCheckBox*>(Control(IDC_STARTUP))->setChecked(ShowTipsAtStartup());
    ReadNextTip();
}

void TipDialog::ReadNextTip() {
    switch (tipsFile_.ReadNextTip(tipText_)) {
        case TipsFile::Read::Tip:
            break;
        case TipsFile::Read::RewindFailed:
            platform::qt::ShowMessageBox(this,
                                         QString::fromUtf8(LoadEditorString(IDS_TIPS_TROUBLE)),
                                         QStringLiteral("Error"), MB_OK | MB_ICONERROR);
            break;
        case TipsFile::Read::NoTip:
            // Nothing to show: the tip stays as it is (empty when there never was one).
            break;
    }
}

void TipDialog::OnNextTip() {
    ReadNextTip();
    update(TextRect());
}

void TipDialog::OnOk() {
    tipsFile_.Close();
    StoreTipsAtStartup(qobject_cast<QCheckBox*>(Control(IDC_STARTUP))->isChecked());
    End(IDOK);
}

void TipDialog::OnCancel() {
    tipsFile_.Close();
    End(IDCANCEL);
}

void TipDialog::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // "Next tip" asks for the text rectangle only; anything more is a full painting.
    PaintTip(painter, TextRect().contains(event->rect()) ? Paint::TextOnly : Paint::Full);
}

void TipDialog::PaintTip(QPainter& painter, Paint what) {
    const QRect panel = PanelRect();
    const QRect text = TextRect();
    const QRect bulb = BulbRect();
    const QColor window = palette().color(QPalette::Base);
    const QColor shadow = palette().color(QPalette::Dark);
    if (what == Paint::Full) {
        painter.fillRect(panel, window);
        painter.fillRect(QRect(QPoint(panel.left(), panel.top()),
                               QPoint(text.left() - kStripGap - 1, panel.bottom())),
                         shadow);
        // The bulb's ground is clear, so it stands on the strip.
        painter.drawPixmap(bulb.topLeft(), bulb_);
        const int bitmapBottom =
            bulb.top() + bulb_.height() / static_cast<int>(bulb_.devicePixelRatio());
        painter.fillRect(QRect(panel.left(), bitmapBottom + kLineGap, panel.width(), 1), shadow);
    } else {
        painter.fillRect(text, window);
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(TipFont("Times", kHeadingPixels, 700, QFont::Serif));
    const QRect heading(QPoint(text.left(), bulb.top()), QPoint(text.right(), text.bottom()));
    painter.drawText(heading, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromUtf8(LoadEditorString(IDS_DID_YOU_KNOW)));
    painter.setFont(TipFont("Arial", kTextPixels, 400, QFont::SansSerif));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ShownTip(tipText_));
}

}  // namespace editor
