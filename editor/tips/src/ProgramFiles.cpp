/*
 * Builds an ordered list of folders from the running program's location and the caller's data
 * folders, then searches such a list for a file. The installation's folder is derived from the
 * program's folder, so both depend on the same link being readable. FindProgramFile takes the list
 * as given, and its order alone decides which copy wins.
 */
#include "editor/ProgramFiles.h"

#include <algorithm>
#include <system_error>

#ifndef QUILLET_DATA_FROM_PROGRAM
#error "QUILLET_DATA_FROM_PROGRAM is set by the build"
#endif

namespace editor {

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path();
}

std::filesystem::path DataFolderFor(const std::filesystem::path& programFolder) {
    // Worked out on the path text alone, so the folder need not exist: /opt/scratch/usr/bin gives
    // /opt/scratch/usr/share/palisar.
    return (programFolder / QUILLET_DATA_FROM_PROGRAM).lexically_normal();
}

std::vector<std::filesystem::path> ProgramFileFolders(
    const std::vector<std::filesystem::path>& dataFolders) {
    const std::filesystem::path folder = ProgramFolder();
    std::vector<std::filesystem::path> candidates;
    // With no program folder, both ends of the list are left out; an empty path would otherwise
    // yield a data folder relative to the working folder.
    if (!folder.empty()) candidates.push_back(folder);
    candidates.insert(candidates.end(), dataFolders.begin(), dataFolders.end());
    if (!folder.empty()) candidates.push_back(DataFolderFor(folder));
    std::vector<std::filesystem::path> folders;
    for (const std::filesystem::path& candidate : candidates) {
        // Folders are compared as text, so links to one folder count as different. The root "/"
        // has no relative path and keeps its slash.
        std::filesystem::path normal = candidate.lexically_normal();
        // "share/palisar/" and "share/palisar" are one folder.
        if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
        if (std::find(folders.begin(), folders.end(), normal) == folders.end())
            folders.push_back(normal);
    }
    return folders;
}

std::optional<std::filesystem::path> FindProgramFile(
    const std::filesystem::path& relativePath, const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        std::filesystem::path candidate = folder / relativePath;
        std::error_code error;
        // The error overload makes a missing or unreachable candidate count as not found instead
        // of throwing, and the search goes on.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

}  // namespace editor
