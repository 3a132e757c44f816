// Message boxes on Qt with the platform's flags and answers, plus a test seam in the manner
// of a "next answer" hook: with answers queued, no box is shown; the next call records the
// box and returns the queued answer. A test that only needs boxes out of the way turns on
// the default answer instead: every box is then recorded and answered with its first
// button, as the scripted host answers them.
//
// Buttons from MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL, MB_RETRYCANCEL,
// MB_ABORTRETRYIGNORE; icon from MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION,
// MB_ICONQUESTION; default button from MB_DEFBUTTON1..3. Escape gives IDCANCEL where the box
// has a Cancel button (IDNO for a plain Yes/No box, IDOK for a lone OK). A shown box is a
// QMessageBox named "MessageBox".
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/WinUser.h"

namespace platform::qt {

// `detail`, when not empty, is shown under the text as the box's informative text: the
// cause of a failure, beside the program's fixed message.
int ShowMessageBox(QWidget* parent, const QString& text, const QString& caption, UINT type,
                   const QString& detail = {});

struct MessageBoxRecord {
    QString text;
    QString caption;
    UINT type;
    QWidget* parent;
    int answer;
    QString detail;
};

// Test seam: queue answers (FIFO); while any is queued, boxes are answered without showing.
void SetNextMessageBoxAnswer(int answer);
// With no answer queued, answer every box without showing it, with its first button (IDOK,
// IDYES, IDABORT or IDRETRY by the box's type).
void AnswerMessageBoxesByDefault(bool on);
// Empties the queue and turns the default answer off: boxes show again.
void ClearMessageBoxAnswers();
// Every box, shown or answered through the seam, oldest first.
std::vector<MessageBoxRecord> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

}  // namespace platform::qt
