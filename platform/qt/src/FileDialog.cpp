#include "platform/qt/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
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

std::optional<QString> Run(QWidget* parent, const FileDialogOptions& options, bool open,
                           int* chosenFilter) {
    if (chosenFilter) *chosenFilter = 0;
    if (auto seamAnswer = TakeSeamAnswer(options)) {
        if (!seamAnswer->path) return std::nullopt;
        if (chosenFilter) *chosenFilter = seamAnswer->filter;
        return ApplyDefaultExtension(*seamAnswer->path, options.defaultExtension);
    }
    QFileDialog dialog(parent, options.title, options.initialPath);
    QStringList filters;
    for (const QString& filter : options.filters) filters << QtNameFilter(filter);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && options.mustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, open || !options.promptOverwrite);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    if (chosenFilter) {
        *chosenFilter =
            std::max<int>(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    }
    return ApplyDefaultExtension(chosen.front(), options.defaultExtension);
}

}  // namespace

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
