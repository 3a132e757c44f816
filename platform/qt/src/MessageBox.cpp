/*
 * Shows a modal message box described by the platform's MB_ flags and returns the platform id of
 * the button pressed. Before a box is made, a process-wide seam may answer instead: queued answers
 * go first, in the order given, then the answer-by-default switch. Each of the three ways adds a
 * record with the answer it returned. One mutex guards the seam, and it is not held while a box is
 * open.
 */
#include "platform/qt/MessageBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <deque>
#include <mutex>
#include <utility>

namespace platform::qt {
namespace {

struct Seam {
    std::mutex mutex;
    std::deque<int> answers;
    bool answerByDefault = false;
    std::vector<MessageBoxRecord> recorded;
};
Seam& TheSeam() {
    static Seam seam;
    return seam;
}

// Takes the lock itself, so the caller must not hold it; the seam's branches in ShowMessageBox
// already do and push straight to the list.
void Record(const MessageBoxRecord& record) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.recorded.push_back(record);
}

struct Button {
    QMessageBox::StandardButton qt;
    int id;
};

// The order matters: the default-button number indexes this list, and its first entry is what
// answer-by-default returns. A type not named here gets a single OK, as MB_OK does.
std::vector<Button> ButtonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, IDABORT},
                    {QMessageBox::Retry, IDRETRY},
                    {QMessageBox::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES},
                    {QMessageBox::No, IDNO},
                    {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case MB_RETRYCANCEL:
            return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        default:
            return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int ShowMessageBox(QWidget* parent, const QString& text, const QString& caption, UINT type,
                   const QString& detail) {
    {
        // The inner scope releases the lock before the box opens: exec() runs an event loop, and
        // code run from it may show another box or queue an answer, which would lock this
        // non-recursive mutex again.
        Seam& seam = TheSeam();
        std::unique_lock lock(seam.mutex);
        if (!seam.answers.empty()) {
            const int answer = seam.answers.front();
            seam.answers.pop_front();
            seam.recorded.push_back({text, caption, type, parent, answer, detail});
            return answer;
        }
        if (seam.answerByDefault) {
            // MB_YESNO gives IDYES here even with MB_DEFBUTTON2, as the default-button bits are
            // not read.
            const int answer = ButtonsFor(type).front().id;
            seam.recorded.push_back({text, caption, type, parent, answer, detail});
            return answer;
        }
    }
    const std::vector<Button> buttons = ButtonsFor(type);
    QMessageBox box(IconFor(type), caption, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // The texts are the program's own, never markup: a URL with '<' shows as written.
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        box.setInformativeText(detail);
        // The cause holds outside text (a location, a server's words): never markup either.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.qt;
    box.setStandardButtons(set);
    // MB_DEFBUTTON2 is 0x100, so the shift gives 1: with MB_YESNO that is No. A number past the
    // end of the list falls back to the first button.
    const std::size_t defaultIndex = ((type & MB_DEFMASK) >> 8);
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0].qt);
    if (set & QMessageBox::Cancel) {
        box.setEscapeButton(QMessageBox::Cancel);
    } else if ((type & MB_TYPEMASK) == MB_YESNO) {
        box.setEscapeButton(QMessageBox::No);
    } else if ((type & MB_TYPEMASK) == MB_OK) {
        box.setEscapeButton(QMessageBox::Ok);
    }
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    // IDCANCEL stands if exec() reports no button from the list.
    int answer = IDCANCEL;
    for (const Button& b : buttons) {
        if (b.qt == clicked) answer = b.id;
    }
    Record({text, caption, type, parent, answer, detail});
    return answer;
}

void SetNextMessageBoxAnswer(int answer) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.answers.push_back(answer);
}

void AnswerMessageBoxesByDefault(bool on) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.answerByDefault = on;
}

void ClearMessageBoxAnswers() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.answers.clear();
    // The records stay; ClearRecordedMessageBoxes drops them.
    seam.answerByDefault = false;
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    return seam.recorded;
}

void ClearRecordedMessageBoxes() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.recorded.clear();
}

}  // namespace platform::qt
