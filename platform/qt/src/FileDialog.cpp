#include "platform/qt/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>
#include <deque>
#include <mutex>

namespace platform::qt {
namespace {

struct SeamAnswer {
    std::optional<QString> path;
    int filter = 0;
};

struct Seam {
    std::mutex mutex;
    std::deque<SeamAnswer> answers;
    std::vector<FileDialogOptions> recorded;
};
Seam& TheSeam() {
    static Seam seam;
    return seam;
}

// The seam's answer, if one is queued.
std::optional<SeamAnswer> TakeSeamAnswer(const FileDialogOptions& options) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    if (seam.answers.empty()) return std::nullopt;
    SeamAnswer answer = seam.answers.front();
    seam.answers.pop_front();
    seam.recorded.push_back(options);
    return answer;
}

// The platform writes a filter's patterns apart from its text and separates them with ";"
// ("HTML Document(*.htm;*.html)"); Qt reads the patterns from the text's parentheses,
// separated by blanks. The text keeps its words; the patterns get Qt's separator.
QString QtNameFilter(const QString& filter) {
    const qsizetype open = filter.lastIndexOf('(');
    if (open < 0 || !filter.endsWith(')')) return filter;
    QString patterns = filter.mid(open + 1, filter.size() - open - 2);
    patterns.replace(';', ' ');
    return filter.left(open) + '(' + patterns + ')';
}

// Qt's own dialog, which leaves the default extension to this wrapper. Qt's default suffix
// stays unset: the dialog adds it to a typed name without one unless a file of that name
// exists in the program's working folder (not the dialog's), so an existing "config" typed
// in another folder became "config.xml", and a "hosts" to open was "hosts.htm File not
// found." With the name settled first, the dialog's own checks (the file must exist,
// replacing an existing file) are made on the name that is returned.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, const FileDialogOptions& options)
        : QFileDialog(parent, options.title, options.initialPath),
          extension_(options.defaultExtension) {
        setObjectName(QStringLiteral("FileDialog"));
        // The same dialog, with the same rules, on every desktop.
        setOption(QFileDialog::DontUseNativeDialog);
    }

    // The name the dialog closed with.
    QString Chosen() const {
        if (chosen_) return *chosen_;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() != 1) return QFileDialog::accept();
        const QString name = ChosenFileName(files.front(), extension_);
        // Folders are entered and other names checked as Qt does.
        if (name == files.front()) return QFileDialog::accept();
        // The default extension made another name: the dialog's checks are made on it.
        const QFileInfo info(name);
        if (info.isDir()) {
            setDirectory(name);
            return;
        }
        if (fileMode() == QFileDialog::ExistingFile && !info.exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1\nFile not found.\nPlease verify the correct file name "
                                    "was given.")
                                     .arg(info.fileName()));
            return;
        }
        if (acceptMode() == QFileDialog::AcceptSave && info.exists() &&
            !testOption(QFileDialog::DontConfirmOverwrite) &&
            QMessageBox::warning(
                this, windowTitle(),
                tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        chosen_ = name;
        // Closed as accepted, past QFileDialog::accept's checks of the name without it.
        done(QDialog::Accepted);
    }

private:
    QString extension_;
    std::optional<QString> chosen_;
};

std::optional<QString> Run(QWidget* parent, const FileDialogOptions& options, bool open,
                           int* chosenFilter) {
    if (chosenFilter) *chosenFilter = 0;
    if (auto seamAnswer = TakeSeamAnswer(options)) {
        if (!seamAnswer->path) return std::nullopt;
        if (chosenFilter) *chosenFilter = seamAnswer->filter;
        return ChosenFileName(*seamAnswer->path, options.defaultExtension);
    }
    FileDialog dialog(parent, options);
    QStringList filters;
    for (const QString& filter : options.filters) filters << QtNameFilter(filter);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && options.mustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, open || !options.promptOverwrite);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QString chosen = dialog.Chosen();
    if (chosen.isEmpty()) return std::nullopt;
    if (chosenFilter) {
        *chosenFilter =
            std::max<int>(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    }
    return chosen;
}

}  // namespace

QString ChosenFileName(const QString& path, const QString& extension) {
    if (QFileInfo::exists(path)) return path;
    return ApplyDefaultExtension(path, extension);
}

QString ApplyDefaultExtension(const QString& path, const QString& extension) {
    if (extension.isEmpty() || path.isEmpty()) return path;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0 && dot < name.size() - 1) return path;  // it has an extension
    if (dot == name.size() - 1 && dot > 0) return path + extension;
    return path + "." + extension;
}

std::optional<QString> GetOpenFileName(QWidget* parent, const FileDialogOptions& options,
                                       int* chosenFilter) {
    return Run(parent, options, true, chosenFilter);
}

std::optional<QString> GetSaveFileName(QWidget* parent, const FileDialogOptions& options,
                                       int* chosenFilter) {
    return Run(parent, options, false, chosenFilter);
}

void SetNextFileDialogAnswer(std::optional<QString> answer, int filter) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.answers.push_back(SeamAnswer{std::move(answer), filter});
}

void ClearFileDialogAnswers() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.answers.clear();
}

std::vector<FileDialogOptions> RecordedFileDialogs() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    return seam.recorded;
}

void ClearRecordedFileDialogs() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.recorded.clear();
}

}  // namespace platform::qt
