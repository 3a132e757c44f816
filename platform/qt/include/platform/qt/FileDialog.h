// Open and save file dialogs (GetOpenFileNameA / GetSaveFileNameA through the window kit)
// with a test seam: a pre-set answer is returned by the next dialog without showing it.
//
// Kept: a title, one or more filters in Qt's form ("XML Files (*.xml)"), a default
// extension for a chosen name that has none and names no existing file (an existing file,
// with an extension or without, is used as it is), "file must exist" (and its folder) for
// open, "prompt before overwrite" for save, both checked on the name with its default
// extension, an initial folder or file, and which filter was chosen when the dialog closed
// (nFilterIndex, counted here from 0). The dialog is Qt's own (never a native one, whose
// rules differ), a QFileDialog named "FileDialog".
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

namespace platform::qt {

struct FileDialogOptions {
    QString title;
    QStringList filters;       // e.g. {"XML Files (*.xml)"}
    QString defaultExtension;  // without the dot, e.g. "xml"
    QString initialPath;
    bool mustExist = true;        // open: file and folder must exist
    bool promptOverwrite = true;  // save
};

// nullopt when the user cancels. chosenFilter, when given, receives the index in
// options.filters of the filter chosen when the dialog closed (0 when there is none).
std::optional<QString> GetOpenFileName(QWidget* parent, const FileDialogOptions& options,
                                       int* chosenFilter = nullptr);
std::optional<QString> GetSaveFileName(QWidget* parent, const FileDialogOptions& options,
                                       int* chosenFilter = nullptr);

// Test seam: the next file dialog answers `answer` (nullopt = the user cancels) with the
// filter `filter` chosen, without showing. Answers queue up. The answer is taken as the
// name the user chose (ChosenFileName applies).
void SetNextFileDialogAnswer(std::optional<QString> answer, int filter = 0);
void ClearFileDialogAnswers();
// Options of every dialog answered through the seam, oldest first.
std::vector<FileDialogOptions> RecordedFileDialogs();
void ClearRecordedFileDialogs();

// The name a dialog returns for the name the user chose: `path` itself when a file (or a
// folder) of that name exists, else ApplyDefaultExtension(path, extension).
QString ChosenFileName(const QString& path, const QString& extension);

// The default extension rule: `path` unchanged if its file name has an extension, else
// path + "." + extension (a name ending in a dot gets only the extension; a leading dot, as
// in ".sites", starts no extension; nothing is added for an empty extension).
QString ApplyDefaultExtension(const QString& path, const QString& extension);

}  // namespace platform::qt
