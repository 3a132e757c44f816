// Dialog units to pixels, through the dialog's font, as the platform's dialog manager
// measures them.
//
// The base units are the font's average character width (the width of "A..Za..z" divided
// by 26, plus one, halved: the platform's rounding) and its character height (line height).
// A horizontal length of n units is n * width / 4 pixels and a vertical one n * height / 8,
// each rounded to the nearest pixel (halves away from zero, as MulDiv).
//
// The font: the template's face and point size when the system has that face; the classic
// "MS Sans Serif" (and "MS Shell Dlg"), which stood for the system's dialog font, and any
// missing face map to the application's font (the desktop's, at the size the user chose),
// so a larger desktop font makes larger dialogs (TemplateForm.h lays them out).
#pragma once

#include <QFont>
#include <QRect>

#include "platform/DialogTemplate.h"

namespace platform::qt {

struct DialogBaseUnits {
    int cx;  // average character width, pixels
    int cy;  // character height, pixels
};

QFont DialogFont(const DialogTemplate& dialogTemplate);
DialogBaseUnits BaseUnitsFor(const QFont& font);
// MulDiv(value, numerator, denominator) with the platform's rounding.
int MulDiv(int value, int numerator, int denominator);
int DluToPixelsX(int units, const DialogBaseUnits& base);
int DluToPixelsY(int units, const DialogBaseUnits& base);
// MapDialogRect: a rectangle in dialog units to pixels.
QRect MapDialogRect(int x, int y, int cx, int cy, const DialogBaseUnits& base);

}  // namespace platform::qt
