#include "FolderFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

void FolderFixture::SetUp() {
    ASSERT_TRUE(scratch_.Ok());
    folder_ = scratch_.Path();
}

void FolderFixture::TearDown() {
    // A test may have taken the write right away; the scratch folder goes with it.
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
}

std::string FolderFixture::Write(const std::string& name, const std::string& content) const {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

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
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport
