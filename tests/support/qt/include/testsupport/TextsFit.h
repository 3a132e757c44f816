// Whether every text a window shows fits its widget: for the tests that run windows at a
// large font and a large scale. A label or a button whose text is cut off (a word, a
// letter, a line below its bottom) is named, with what it needed and what it had.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// Every visible label, push button, check box and radio button below `window` (the window
// itself included) whose text does not fit: "TEXT: needs W x H, has W x H". Empty when
// every text fits. Rich text is measured as its plain text.
QStringList TextsThatDoNotFit(const QWidget& window);

}  // namespace testsupport
