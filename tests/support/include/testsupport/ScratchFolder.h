// A fresh private folder for one test (or one benchmark run), removed with everything in it
// when the object goes, also the folders in it a test made read-only. Made with mkdtemp under the
// system's temporary folder, so it is 0700 and its name cannot be guessed, and tests running at
// once never share one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class ScratchFolder {
public:
    // The folder's name starts with `prefix`, which tells whose it is if one is left behind.
    explicit ScratchFolder(std::string_view prefix = "palisar-test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False when the folder could not be made; every path is then empty.
    bool Ok() const { return !path_.empty(); }
    const std::filesystem::path& Path() const { return path_; }
    // Path() / name, as a string.
    std::string PathOf(std::string_view name) const;
    // Writes `content` to Path() / name (binary), making the folders on the way; returns the
    // file's path, or "" when it could not be written.
    std::string WriteFile(std::string_view name, std::string_view content) const;
    // The whole content of Path() / name; "" when it cannot be read.
    std::string ReadFile(std::string_view name) const;

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
