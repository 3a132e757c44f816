#include "platform/qt/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <deque>
#include <mutex>

namespace platform::qt {
namespace {

struct Seam {
    std::mutex mutex;
    std::deque<std::optional<QString>> answers;
    std::vector<FileDialogOptions> recorded;
};
Seam& TheSeam() {
    static Seam seam;
    return seam;
}

// The seam's answer, if one is queued.
std::optional<std::optional<QString>> TakeSeamAnswer(const FileDialogOptions& options) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    if (seam.answers.empty()) return std::nullopt;
    std::optional<QString> answer = seam.answers.front();
    seam.answers.pop_front();
    seam.recorded.push_back(options);
    return answer;
}

std::optional<QString> Run(QWidget* parent, const FileDialogOptions& options, bool open) {
    if (auto seamAnswer = TakeSeamAnswer(options)) {
        if (!*seamAnswer) return std::nullopt;
        return ApplyDefaultExtension(**seamAnswer, options.defaultExtension);
    }
    QFileDialog dialog(parent, options.title, options.initialPath);
    dialog.setNameFilters(options.filters);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && options.mustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, open || !options.promptOverwrite);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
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

std::optional<QString> GetOpenFileName(QWidget* parent, const FileDialogOptions& options) {
    return Run(parent, options, true);
}

std::optional<QString> GetSaveFileName(QWidget* parent, const FileDialogOptions& options) {
    return Run(parent, options, false);
}

void SetNextFileDialogAnswer(std::optional<QString> answer) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.answers.push_back(std::move(answer));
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
