#include "editor/TipsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace editor {
namespace {

bool StartsCharacter(int byte) { return (byte & 0xC0) != 0x80; }

}  // namespace

bool IsSkippedTipLine(const std::string& piece) {
    if (piece.empty()) return true;
    const char first = piece.front();
    return first == ' ' || first == '\t' || first == ';' || first == '\n';
}

bool TipsFile::Open(const std::filesystem::path& path) {
    Close();
    // Non-blocking only for the open itself, so that a FIFO without a writer cannot hold
    // the program; anything but a regular file is refused before a byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    file_ = ::fdopen(fd, "rb");
    if (file_ == nullptr) {
        ::close(fd);
        return false;
    }
    return true;
}

void TipsFile::Adopt(std::FILE* stream) {
    Close();
    file_ = stream;
}

void TipsFile::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

bool TipsFile::ReadPiece(std::string& piece) {
    piece.clear();
    int characters = 0;
    for (;;) {
        int c = std::getc(file_);
        if (c == EOF) break;
        if (StartsCharacter(c)) {
            if (characters == kMaxTipPiece) {
                // The piece is full; this character begins the next one.
                std::ungetc(c, file_);
                break;
            }
            ++characters;
        }
        if (c == '\r') {
            const int next = std::getc(file_);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file_);
            }
        }
        piece.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !piece.empty();
}

TipsFile::Read TipsFile::ReadNextTip(std::string& tip) {
    if (file_ == nullptr) return Read::NoTip;
    std::string piece;
    int ends = 0;
    for (;;) {
        if (!ReadPiece(piece)) {
            // The second end without a tip between them closes a whole pass from the
            // start: the file holds no tip at all.
            if (++ends == 2) return Read::NoTip;
            if (std::fseek(file_, 0, SEEK_SET) != 0) return Read::RewindFailed;
            std::clearerr(file_);
            continue;
        }
        if (IsSkippedTipLine(piece)) continue;
        tip = std::move(piece);
        return Read::Tip;
    }
}

}  // namespace editor
