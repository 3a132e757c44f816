/*
 * Turns a dialog template's font into pixel sizes. DialogFont picks the font, BaseUnitsFor
 * measures it, and the mapping functions scale template units by that result, so the base must
 * come from the font the dialog really uses. Across, a unit is a quarter of the base width; down,
 * it is an eighth of the base height.
 */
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

}  // namespace

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    const QString face = QString::fromStdString(dialogTemplate.fontName);
    if (face.isEmpty() || IsClassicDialogFace(face) || !QFontDatabase::families().contains(face)) {
        // The system's dialog font: here the desktop's, as the application has it, at its
        // size, so dialogs follow the font the user chose.
        QFont font = QApplication::font();
        font.setStyleHint(QFont::SansSerif);
        return font;
    }
    QFont font(face);
    font.setPointSize(dialogTemplate.fontPointSize > 0 ? dialogTemplate.fontPointSize : 8);
    return font;
}

DialogBaseUnits BaseUnitsFor(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // 52 letters divided by 26 give twice the mean width; adding 1 before halving rounds it. A
    // total of 364 gives 14, then 15 / 2 = 7.
    return DialogBaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int value, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long product = static_cast<long long>(value) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    product = std::llabs(product);
    const long long d = std::llabs(static_cast<long long>(denominator));
    // Half the divisor is added to the magnitude, so halves round away from zero: 50 * 7 / 4 is
    // (350 + 2) / 4 = 88, and -50 gives -88.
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
