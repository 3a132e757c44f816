// The tips file of "Tip of the Day": a text file read line by line, each line that is not a
// comment one tip, shown in file order and from the start again after the last.
//
// - A line whose first character is a space, a tab or ';', and an empty line, is skipped.
// - Any other line is a tip; its text is the line as read, line end included (LF; a CR
//   before it is dropped, so CR LF and LF end lines alike).
// - Lines are read in pieces of at most kMaxTipPiece characters (code points, the line end
//   counted, a character never split): the rest of a longer line is read as the next line.
// - At the end of the file the reading starts again at its start. When that seek fails the
//   caller says "Trouble reading the tips file" and the current tip stays.
// - A file that holds no tip line at all ends the reading after one pass from its start
//   (NoTip) instead of going round for ever.
//
// Only regular files are opened, without blocking: a FIFO or a device named like the tips
// file is refused instead of hanging the program.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace editor {

inline constexpr int kMaxTipPiece = 999;

class TipsFile {
public:
    enum class Read { Tip, RewindFailed, NoTip };

    TipsFile() = default;
    ~TipsFile() { Close(); }
    TipsFile(const TipsFile&) = delete;
    TipsFile& operator=(const TipsFile&) = delete;

    // Opens a regular file for reading; false when it is missing, unreadable or no regular
    // file.
    bool Open(const std::filesystem::path& path);
    // Takes over an open stream (tests: the read end of a pipe, which cannot seek).
    void Adopt(std::FILE* stream);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // ReadNextTip: on Tip, `tip` holds the next tip line; otherwise it is left unchanged.
    Read ReadNextTip(std::string& tip);

private:
    // The next piece of a line (at most kMaxTipPiece characters); false at the end of the
    // file.
    bool ReadPiece(std::string& piece);

    std::FILE* file_ = nullptr;
};

// Whether a piece read from the file is a comment or blank line.
bool IsSkippedTipLine(const std::string& piece);

}  // namespace editor
