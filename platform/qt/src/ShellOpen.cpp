/*
 * Passes a URL to the desktop's handler or, while recording is on, keeps it in a process-wide list
 * and returns a preset answer.
 */
#include "platform/qt/ShellOpen.h"

#include <QDesktopServices>
#include <mutex>

namespace platform::qt {
namespace {
struct Seam {
    std::mutex mutex;
    bool recording = false;
    bool answer = true;
    std::vector<QUrl> opened;
};
Seam& TheSeam() {
    static Seam seam;
    return seam;
}
}  // namespace

bool ShellOpen(const QUrl& url) {
    Seam& seam = TheSeam();
    {
        // The lock ends with this block, so the desktop call below runs without it.
        std::lock_guard lock(seam.mutex);
        // Recording comes before the validity check: an invalid URL is stored too.
        if (seam.recording) {
            seam.opened.push_back(url);
            return seam.answer;
        }
    }
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

void SetShellOpenRecording(bool recording, bool answer) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.recording = recording;
    seam.answer = answer;
}

std::vector<QUrl> RecordedShellOpens() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    return seam.opened;
}

void ClearRecordedShellOpens() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.opened.clear();
}

}  // namespace platform::qt
