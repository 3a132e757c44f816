/*
 * Plays a test's script inside the event loop of a modal dialog. RunDialog blocks in DoModal while
 * one timer looks for the open TemplateDialog and hands it to the script, and a second timer ends
 * a dialog that stays open too long. The other helpers find controls by id in the dialog they are
 * given, so they belong in the script, while it is open.
 */
#include "DialogDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "locator/LocatorResources.h"

namespace testsupport {

using namespace locator;  // the code under test

namespace {

TemplateDialog* FindOpenDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<TemplateDialog*>(widget);
        // Ended dialogs are passed over, so that neither the script nor the guard acts on one that
        // already has its result.
        if (dialog && dialog->isVisible() && !dialog->HasEnded()) return dialog;
    }
    return nullptr;
}

}  // namespace

INT_PTR RunDialog(LocatorDialog& dialog, const TemplateDialogScript& script, HWND owner) {
    bool played = false;
    QTimer starter;
    starter.setInterval(10);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        if (played) return;
        TemplateDialog* open = FindOpenDialog();
        if (!open) return;
        // Set, and the timer stopped, before the script runs: a script may spin the event loop
        // itself, and another tick would start it a second time.
        played = true;
        starter.stop();
        script(*open);
    });
    starter.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (TemplateDialog* open = FindOpenDialog()) open->End(kTimedOut);
    });
    guard.start(kDialogTimeoutMs);
    const INT_PTR result = dialog.DoModal(owner);
    // With a result of -1 no dialog came up, so a script that did not run is no failure then.
    EXPECT_TRUE(played || result == -1) << "the dialog never showed";
    return result;
}

QComboBox* LocationField(TemplateDialog& dialog) {
    return qobject_cast<QComboBox*>(dialog.Control(IDC_LOCATION));
}

QPushButton* Button(TemplateDialog& dialog, int id) {
    return qobject_cast<QPushButton*>(dialog.Control(id));
}

QString LocationText(TemplateDialog& dialog) {
    QComboBox* field = LocationField(dialog);
    return field ? field->currentText() : QStringLiteral("<no field>");
}

void TypeLocation(TemplateDialog& dialog, const QString& text) {
    QComboBox* field = LocationField(dialog);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->lineEdit(), nullptr);
    // Keys are inserted into what the field already holds, so the stored location has to go first.
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

void Press(TemplateDialog& dialog, int id) {
    QPushButton* button = Button(dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

}  // namespace testsupport
