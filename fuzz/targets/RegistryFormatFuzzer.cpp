// The registry's file format: any bytes either fail with the number of a line they have,
// or read into a hive that writes out and reads back to the same hive and the same text
// (parse, write, parse is stable).
#include "FuzzSupport.h"
#include "RegistryFormat.h"
#include "RegistryTree.h"

#include <algorithm>
#include <string>

namespace {

using palisar::fuzz::AsText;
using platform::registry::ParseHive;
using platform::registry::RegKey;
using platform::registry::SerializeHive;

constexpr char kHive[] = "HKEY_CURRENT_USER";

bool SameTree(const RegKey& a, const RegKey& b) {
    if (a.Name() != b.Name() || a.Values().size() != b.Values().size() ||
        a.Subkeys().size() != b.Subkeys().size())
        return false;
    for (std::size_t i = 0; i < a.Values().size(); ++i) {
        const auto& x = a.Values()[i];
        const auto& y = b.Values()[i];
        if (x.name != y.name || x.type != y.type || x.text != y.text || x.number != y.number)
            return false;
    }
    for (std::size_t i = 0; i < a.Subkeys().size(); ++i)
        if (!SameTree(*a.Subkeys()[i], *b.Subkeys()[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    RegKey first(kHive);
    std::size_t badLine = 0;
    if (!ParseHive(text, kHive, first, &badLine)) {
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(badLine >= 1 && badLine <= lines, "the damaged line " + std::to_string(badLine) +
                                                         " is not one of " + std::to_string(lines));
        return 0;
    }
    const std::string written = SerializeHive(first, kHive);
    RegKey second(kHive);
    FUZZ_CHECK(ParseHive(written, kHive, second), "a written hive does not read back:\n" + written);
    FUZZ_CHECK(SameTree(first, second), "the hive changed on its way through the file");
    FUZZ_CHECK(SerializeHive(second, kHive) == written, "writing it again gives other text");
    return 0;
}
