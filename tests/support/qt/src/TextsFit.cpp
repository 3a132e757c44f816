/*
 * Walks a window's widget tree and compares the size each label or button needs with the size it
 * has, collecting one line per misfit. Labels are measured with their own font metrics, buttons by
 * their size hint. The sizes are those of the current layout, so lay the window out first.
 */
#include "testsupport/TextsFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

namespace testsupport {
namespace {

QString Plain(const QLabel& label) {
    // Text not marked plain, auto-detected text included, is parsed as HTML so that tags are not
    // measured as letters.
    if (label.textFormat() == Qt::PlainText) return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

QString Describe(const QString& text, QSize needed, QSize has) {
    return QStringLiteral("%1: needs %2 x %3, has %4 x %5")
        .arg(text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(has.width())
        .arg(has.height());
}

// The room a label's text has: its contents, less its margins and indent.
QSize TextRoom(const QLabel& label) {
    const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(),
                                                     -label.margin(), -label.margin());
    return room.size();
}

void CheckLabel(const QLabel& label, QStringList& cut) {
    const QString text = Plain(label);
    if (text.isEmpty()) return;
    const QFontMetrics metrics = label.fontMetrics();
    const QSize room = TextRoom(label);
    const int flags = Qt::TextShowMnemonic | (label.wordWrap() ? Qt::TextWordWrap : 0);
    // A wrapping label is measured at its real width, so extra lines show up as excess height.
    // Without wrapping, a 300-pixel line in a 250-pixel room fails on width.
    const QSize needed =
        metrics
            .boundingRect(QRect(0, 0, label.wordWrap() ? room.width() : 100000, 100000), flags,
                          text)
            .size();
    if (needed.width() > room.width() || needed.height() > room.height())
        cut << Describe(text, needed, room);
}

void CheckButton(const QAbstractButton& button, QStringList& cut) {
    const QString text = button.text();
    if (text.isEmpty()) return;
    // What the button needs for its text (and indicator or bevel) is its size hint; the
    // style lays the text out inside exactly that.
    const QSize needed = button.sizeHint();
    if (needed.width() > button.width() || needed.height() > button.height()) {
        // The mnemonic marker is left out of the report: "&Save" is listed as "Save".
        cut << Describe(QString(text).remove(QLatin1Char('&')), needed, button.size());
    }
}

}  // namespace

QStringList TextsThatDoNotFit(const QWidget& window) {
    QStringList cut;
    QList<const QWidget*> widgets = {&window};
    for (const QWidget* child : window.findChildren<QWidget*>()) widgets << child;
    for (const QWidget* widget : widgets) {
        // Visibility is judged relative to the window, so the check also works before the window
        // is shown.
        if (!widget->isVisibleTo(&window) && widget != &window) continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            CheckLabel(*label, cut);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            CheckButton(*button, cut);
        }
    }
    return cut;
}

}  // namespace testsupport
