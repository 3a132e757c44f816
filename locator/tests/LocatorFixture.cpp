/*
 * Writes the default document under File(name); EXPECT records failures without stopping, so the
 * path is returned regardless.
 */
#include "LocatorFixture.h"

#include "config/ConfigDocument.h"

namespace testsupport {

std::string LocatorFixture::SaveDefaultDocument(const std::string& name) const {
    config::ConfigDocument document;
    const std::string path = File(name).string();
    EXPECT_TRUE(document.LoadDefault());
    EXPECT_TRUE(document.Save(path));
    return path;
}

}  // namespace testsupport
