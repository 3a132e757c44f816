/*
 * Makes a uniquely named folder under the system's temporary folder and deletes it with its
 * content on destruction. An empty `path_` marks a folder that could not be made; writing then
 * gives an empty name and the destructor does nothing. Before deleting, the owner's rights are
 * restored from the top down.
 */
#include "testsupport/ScratchFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testsupport {

ScratchFolder::ScratchFolder(std::string_view prefix) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return;
    // mkdtemp replaces the six X characters in place, so `pattern` holds the real name afterwards.
    std::string pattern = (temp / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return;  // mkdtemp makes the folder 0700
    path_ = pattern;
}

namespace {

// Gives the owner every right on `folder` and on each folder below it (links are not
// followed), so that a test that took a right away leaves nothing behind.
void RestoreOwnerRights(const std::filesystem::path& folder) {
    std::error_code ignored;
    // This comes before the listing, since a folder without read and search rights cannot be
    // walked.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // is_directory follows links, so the link check is what keeps the walk from changing
        // rights outside the folder.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) RestoreOwnerRights(it->path());
    }
}

}  // namespace

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    RestoreOwnerRights(path_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::PathOf(std::string_view name) const { return (path_ / name).string(); }

std::string ScratchFolder::WriteFile(std::string_view name, std::string_view content) const {
    if (path_.empty()) return {};
    const std::filesystem::path file = path_ / name;
    std::error_code ignored;
    // Lets `name` hold subfolders, as in "nested/file.txt". A failure here shows up when the file
    // is opened.
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a late write error is still seen by the check below.
    out.close();
    return out ? file.string() : std::string();
}

// A file that cannot be opened reads as empty text.
std::string ScratchFolder::ReadFile(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
