// Opening a document or URL with the user's program (ShellExecuteA "open"), through
// QDesktopServices, with a test seam that records instead of opening.
#pragma once

#include <QUrl>
#include <vector>

namespace platform::qt {

// True when the URL was handed to a program (or recorded).
bool ShellOpen(const QUrl& url);

// Test seam: while recording, ShellOpen records and answers `answer` without opening.
void SetShellOpenRecording(bool recording, bool answer = true);
std::vector<QUrl> RecordedShellOpens();
void ClearRecordedShellOpens();

}  // namespace platform::qt
