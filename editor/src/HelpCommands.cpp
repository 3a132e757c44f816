#include "editor/HelpCommands.h"

#include <QApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "editor/BuildSettings.h"
#include "editor/EditorIcons.h"
#include "editor/EditorResources.h"
#include "editor/EditorTemplates.h"
#include "editor/ProgramFiles.h"
#include "editor/TipDialog.h"
#include "platform/qt/ShellOpen.h"
#include "platform/qt/TemplateDialog.h"

namespace editor {
namespace {

// The About box's margin, in dialog units (the OK button's distance from the right edge).
constexpr int kAboutMargin = 7;

// A static of the About box becomes a link to `target`; its text stays the static's own.
void MakeLink(QLabel* label, const QString& target) {
    if (label == nullptr) return;
    const QString text = label->text();
    label->setTextFormat(Qt::RichText);
    label->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    label->setWordWrap(false);
    label->setToolTip(target);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString& link) { platform::qt::ShellOpen(QUrl(link)); });
}

// The template's widths were measured for the classic dialog face; a wider face (or a
// longer host name) would cut these one-line texts, so each grows to its text and, at the
// dialog's right margin, moves left as far as it must (never over the logo).
void FitOnOneLine(QLabel* label, int leftLimit, int rightLimit) {
    if (label == nullptr) return;
    QRect place = label->geometry();
    const int needed = label->sizeHint().width();
    if (needed <= place.width()) return;
    place.setWidth(needed);
    if (place.right() > rightLimit) place.moveRight(rightLimit);
    if (place.left() < leftLimit) place.moveLeft(leftLimit);
    label->setGeometry(place);
}

// The owner of a modal dialog becomes the active window again when the dialog ends, as the
// platform's dialog manager does; without a window manager (a bare X server) nobody else
// would, and a frame whose tree never got the focus would show no page.
void GiveBackActivation(QWidget* owner) {
    if (owner != nullptr && owner->isVisible()) owner->activateWindow();
}

INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    auto* self = platform::qt::TemplateDialog::FromHwnd(dialog);
    if (self == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG: {
            // The first unnamed static is the logo's place; the picture shows at its own size.
            int logoRight = 0;
            if (auto* logo = qobject_cast<QLabel*>(self->Control(IDC_STATIC))) {
                const QPixmap picture = EditorBitmap(IDB_LOGO, self->devicePixelRatioF());
                logo->setPixmap(picture);
                logo->resize(picture.deviceIndependentSize().toSize());
                logo->setObjectName(QStringLiteral("Logo"));
                logoRight = logo->geometry().right() + 1;
            }
            auto* site = qobject_cast<QLabel*>(self->Control(IDC_SITE_LINK));
            auto* feedback = qobject_cast<QLabel*>(self->Control(IDC_FEEDBACK_LINK));
            MakeLink(site, QString::fromUtf8(SiteAddress()));
            MakeLink(feedback, QStringLiteral("mailto:") + QString::fromUtf8(FeedbackAddress()));
            const int margin = platform::qt::DluToPixelsX(kAboutMargin, self->BaseUnits());
            const int right = self->width() - margin - 1;
            FitOnOneLine(site, logoRight + margin, right);
            FitOnOneLine(feedback, logoRight + margin, right);
            for (QLabel* label : self->findChildren<QLabel*>()) {
                if (!label->wordWrap() && label != site && label != feedback) {
                    FitOnOneLine(label, 0, right);
                }
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                self->End(LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

std::vector<std::filesystem::path> DataFolders() {
    std::vector<std::filesystem::path> folders;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders.push_back(std::filesystem::path(folder.toStdString()) / "palisar");
    }
    return folders;
}

void ShowHelp(const std::vector<std::filesystem::path>& folders) {
    const std::optional<std::filesystem::path> index = FindProgramFile(kHelpIndex, folders);
    if (!index) return;
    // Whatever the user's program does with it is its own matter.
    platform::qt::ShellOpen(QUrl::fromLocalFile(QString::fromStdString(index->string())));
}

void OpenWebSite() { platform::qt::ShellOpen(QUrl(QString::fromUtf8(SiteAddress()))); }

void ShowTipOfTheDay(QWidget* owner, const std::vector<std::filesystem::path>& folders) {
    const std::optional<std::filesystem::path> path = FindProgramFile(kTipsFileName, folders);
    if (!path) return;
    {
        // The file is looked at once before the dialog opens it for its whole life.
        TipsFile probe;
        if (!probe.Open(*path)) return;
    }
    TipDialog dialog(*path, owner);
    dialog.Run();
    GiveBackActivation(owner);
}

INT_PTR ShowAboutDialog() {
    QWidget* owner = QApplication::activeWindow();
    platform::qt::TemplateDialog dialog(AboutTemplate(SiteHost()), owner, &AboutProc, 0);
    dialog.setObjectName(QStringLiteral("AboutDialog"));
    const INT_PTR result = dialog.Run();
    GiveBackActivation(owner);
    return result;
}

}  // namespace editor
