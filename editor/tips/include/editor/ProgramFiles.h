// Where Quillet finds the files it ships with (the tips file, the help pages): beside the
// program file first, as a program run from its build folder has them, then in the data
// folder of an installed program. The data folder is found from the program's own folder
// (bin/ -> share/palisar/ for the prefix the build was configured with), so an installation
// moved as a whole, or unpacked under a scratch root, still finds its files.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace editor {

// The folder that holds the running program file (the link /proc/self/exe names); empty
// when it cannot be read.
std::filesystem::path ProgramFolder();

// The installed data folder for a program in `programFolder`.
std::filesystem::path DataFolderFor(const std::filesystem::path& programFolder);

// The places to look, in order: the program's folder, then its data folder.
std::vector<std::filesystem::path> ProgramFileFolders();

// The first folder of `folders` that holds `relativePath` as a regular file, joined with it.
std::optional<std::filesystem::path> FindProgramFile(
    const std::filesystem::path& relativePath, const std::vector<std::filesystem::path>& folders);

}  // namespace editor
