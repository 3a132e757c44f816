// The configuration document from a file of any bytes: Load (which validates), every
// getter on every required path, an edit of each kind, Save and a reload that reads back
// what was written.
#include "FuzzSupport.h"
#include "config/ConfigDocument.h"

#include <string>

namespace {

using config::ConfigDocument;
using palisar::fuzz::AsText;

struct Reading {
    bool flag;
    std::int32_t number;
    std::string text;
    std::string name;
    bool hasText;
    bool hasName;
    bool operator==(const Reading&) const = default;
};

Reading Read(const ConfigDocument& document, std::string_view path) {
    Reading r{document.GetBool(path), document.GetInt(path), "", "", false, false};
    r.hasText = document.GetText(path, r.text);
    r.hasName = document.GetElementName(path, r.name);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    palisar::fuzz::UseScratchHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = palisar::fuzz::ScratchFolder();
    const std::string input = folder + "/input.xml";
    const std::string saved = folder + "/saved.xml";
    FUZZ_CHECK(palisar::fuzz::WriteFile(input, AsText(data, size)), "cannot write the input");

    ConfigDocument document;
    if (!document.Load(input)) {
        FUZZ_CHECK(document.Location().empty() && document.Modified() == 0,
                   "a failed load changed the document's state");
        return 0;
    }
    FUZZ_CHECK(document.Validate(), "a loaded document does not validate");
    for (std::string_view path : config::kRequiredPaths) {
        FUZZ_CHECK(document.Document().SelectSingleNode(path), "a required path is missing");
        (void)Read(document, path);
    }
    (void)document.DisplayName();

    // One edit of each kind; a refusal is fine, a crash or an unloadable save is not.
    document.SetInt("Palisar/general/mode", config::OnlyAllowedSites);
    document.SetBool("Palisar/general/banners", true);
    document.SetText("Palisar/general/password", "p\xC3\xA4ss <&>");
    document.AddBanned("ads.fuzz.example");
    document.AddAllowed("www.fuzz.example");
    document.AddSites(config::kBannedListPath, "one.example\r\ntwo.example\n\n");
    document.RemoveAllowed("www.fuzz.example");
    FUZZ_CHECK(document.Save(saved), "a loaded document does not save");

    ConfigDocument reloaded;
    FUZZ_CHECK(reloaded.Load(saved), "the saved document does not load back");
    for (std::string_view path : config::kRequiredPaths)
        FUZZ_CHECK(Read(reloaded, path) == Read(document, path),
                   "a value changed on its way through the file: " + std::string(path));
    FUZZ_CHECK(reloaded.GetInt("Palisar/general/mode") == config::OnlyAllowedSites,
               "the edited mode");
    return 0;
}
