// Where Quillet finds the files it ships with (the tips file, the help pages): beside the
// program file first, as a program run from its build folder has them, then in palisar/ of
// the user's and the system's data folders ($XDG_DATA_HOME, $XDG_DATA_DIRS; the window
// kit's side names them, DataFolders.h), then in the data folder of the installation the
// program belongs to. That last one is found from the program's own folder (bin/ ->
// share/palisar/ for the prefix the build was configured with), so an installation moved
// as a whole, or unpacked under a scratch root, still finds its files.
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

// The places to look, in order: the program's folder, then `dataFolders` (each already the
// palisar/ folder of a data folder), then the installation's data folder; a folder named
// twice is looked at once, where it comes first.
std::vector<std::filesystem::path> ProgramFileFolders(
    const std::vector<std::filesystem::path>& dataFolders = {});

// The first folder of `folders` that holds `relativePath` as a regular file, joined with it.
std::optional<std::filesystem::path> FindProgramFile(
    const std::filesystem::path& relativePath, const std::vector<std::filesystem::path>& folders);

}  // namespace editor
