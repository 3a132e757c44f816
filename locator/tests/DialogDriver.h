// Runs the real locator dialog in a test and acts as its user once it has opened.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <functional>

#include "locator/LocatorDialog.h"
#include "platform/qt/TemplateDialog.h"

namespace testsupport {

using platform::qt::TemplateDialog;
using TemplateDialogScript = std::function<void(TemplateDialog&)>;

// What RunDialog gives for a dialog the script left open: it is ended after
// kDialogTimeoutMs so that the test fails instead of hanging.
inline constexpr INT_PTR kTimedOut = -100;
inline constexpr int kDialogTimeoutMs = 60000;

// Runs `dialog` modally, owned by `owner`, and plays `script` once it shows.
INT_PTR RunDialog(locator::LocatorDialog& dialog, const TemplateDialogScript& script,
                  HWND owner = nullptr);

QComboBox* LocationField(TemplateDialog& dialog);
QPushButton* Button(TemplateDialog& dialog, int id);
QString LocationText(TemplateDialog& dialog);
// Empties the location field and types `text` key by key, as the user would.
void TypeLocation(TemplateDialog& dialog, const QString& text);
// Clicks the button with this id.
void Press(TemplateDialog& dialog, int id);

}  // namespace testsupport
