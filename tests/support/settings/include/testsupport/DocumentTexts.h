// Texts of the built-in default settings document with a required part taken out, for the
// tests of documents that must be refused. GoogleTest part, header-only: link palisar_config.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "config/DefaultDocument.h"

namespace testsupport {

// The default document's text without Palisar/schedule/self/mode. The filter's own schedule
// comes last, so its mode is the last one in the text.
inline std::string DocumentWithoutSelfMode() {
    std::string text(config::DefaultDocumentText());
    const std::string mode = "<mode>0</mode>";
    const std::size_t at = text.rfind(mode);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.erase(at, mode.size());
    return text;
}

}  // namespace testsupport
