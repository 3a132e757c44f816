#include "LocatorFixture.h"

#include "config/ConfigDocument.h"
#include "config/DefaultDocument.h"

namespace testsupport {

std::string LocatorFixture::SaveDefaultDocument(const std::string& name) const {
    config::ConfigDocument document;
    const std::string path = File(name).string();
    EXPECT_TRUE(document.LoadDefault());
    EXPECT_TRUE(document.Save(path));
    return path;
}

std::string LocatorFixture::DocumentWithoutSelfMode() {
    std::string text(config::DefaultDocumentText());
    // The filter's own schedule comes last, so its mode is the last one in the text.
    const std::string mode = "<mode>0</mode>";
    const std::size_t at = text.rfind(mode);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.erase(at, mode.size());
    return text;
}

}  // namespace testsupport
