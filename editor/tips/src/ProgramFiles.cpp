#include "editor/ProgramFiles.h"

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
    return (programFolder / QUILLET_DATA_FROM_PROGRAM).lexically_normal();
}

std::vector<std::filesystem::path> ProgramFileFolders() {
    const std::filesystem::path folder = ProgramFolder();
    if (folder.empty()) return {};
    return {folder, DataFolderFor(folder)};
}

std::optional<std::filesystem::path> FindProgramFile(
    const std::filesystem::path& relativePath, const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        std::filesystem::path candidate = folder / relativePath;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

}  // namespace editor
