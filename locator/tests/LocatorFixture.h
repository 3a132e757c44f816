// The locator tests' fixture: each test in its own scratch user environment (the registry
// stand-in and the named events are its own), with the stored location and settings
// documents at hand.
#pragma once

#include "testsupport/DocumentTexts.h"
#include "testsupport/SettingsFixture.h"

#include <string>

namespace testsupport {

class LocatorFixture : public SettingsFixture {
protected:
    // The built-in default document saved to a file; returns its path.
    std::string SaveDefaultDocument(const std::string& name) const;
};

}  // namespace testsupport
