/*
 * Gives a test its own folder and byte-exact file helpers; SetUp must run before Path, Write or
 * Entries, which depend on folder_.
 */
#include "FolderFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace testsupport {

void FolderFixture::SetUp() {
    ASSERT_TRUE(scratch_.Ok());
    folder_ = scratch_.Path();
}

std::string FolderFixture::Write(const std::string& name, const std::string& content) const {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Gives an empty string for a missing file too.
std::string FolderFixture::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> FolderFixture::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so sorting is what lets tests compare exact lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport
