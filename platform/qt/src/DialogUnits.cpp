#include "platform/qt/DialogUnits.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <cstdlib>

namespace platform::qt {
namespace {

bool IsClassicDialogFace(const QString& face) {
    return face.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 ||
           face.compare("MS Shell Dlg", Qt::CaseInsensitive) == 0 ||
           face.compare("MS Shell Dlg 2", Qt::CaseInsensitive) == 0;
}

QString SansSerifFace() {
    const QStringList families = QFontDatabase::families();
    if (families.contains("DejaVu Sans")) return "DejaVu Sans";
    return QApplication::font().family();
}

}  // namespace

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    const QString face = QString::fromStdString(dialogTemplate.fontName);
    QString family = face;
    if (face.isEmpty() || IsClassicDialogFace(face) || !QFontDatabase::families().contains(face)) {
        family = SansSerifFace();
    }
    QFont font(family);
    font.setPointSize(dialogTemplate.fontPointSize > 0 ? dialogTemplate.fontPointSize : 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

DialogBaseUnits BaseUnitsFor(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return DialogBaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int value, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long product = static_cast<long long>(value) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    product = std::llabs(product);
    const long long d = std::llabs(static_cast<long long>(denominator));
    const long long rounded = (product + d / 2) / d;
    return static_cast<int>(negative ? -rounded : rounded);
}

int DluToPixelsX(int units, const DialogBaseUnits& base) { return MulDiv(units, base.cx, 4); }

int DluToPixelsY(int units, const DialogBaseUnits& base) { return MulDiv(units, base.cy, 8); }

QRect MapDialogRect(int x, int y, int cx, int cy, const DialogBaseUnits& base) {
    return QRect(DluToPixelsX(x, base), DluToPixelsY(y, base), DluToPixelsX(cx, base),
                 DluToPixelsY(cy, base));
}

}  // namespace platform::qt
