// Test support: the settings document of an extension test, made and changed as the
// editor does, in the scratch environment the test gives (the registry stand-in under
// XDG_CONFIG_HOME, the reload event under XDG_RUNTIME_DIR).
//
//   palisar_extension_test_settings write PATH [EDIT...]   the default document with the
//                                          edits, saved to PATH and recorded as the
//                                          configured location
//   palisar_extension_test_settings save PATH [EDIT...]    PATH loaded, edited and saved as
//                                          Quillet saves (the reload event set); prints
//                                          when the event was set (ms since the epoch)
//   palisar_extension_test_settings locate PATH            PATH recorded as the location
//   palisar_extension_test_settings default                the default document's text
// EDIT: banned=HOST, allowed=HOST, int:ELEMENT=N, bool:ELEMENT=0|1, text:ELEMENT=TEXT,
// password=WORD (its stored form made as Quillet makes it, and asked at start).
#include "config/ConfigDocument.h"
#include "config/DefaultDocument.h"
#include "config/PasswordHash.h"
#include "testsupport/ConfiguredLocation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool Edit(config::ConfigDocument& document, std::string_view edit) {
    const std::size_t equals = edit.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view name = edit.substr(0, equals);
    const std::string value(edit.substr(equals + 1));
    if (name == "banned") return document.AddBanned(value);
    if (name == "allowed") return document.AddAllowed(value);
    if (name == "password") {
        std::string stored;
        return config::MakeStoredPassword(value, stored) &&
               document.SetText("Palisar/general/password/text", stored) &&
               document.SetBool("Palisar/general/password/enable", true);
    }
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view kind = name.substr(0, colon);
    const std::string path(name.substr(colon + 1));
    if (kind == "int") return document.SetInt(path, std::atoi(value.c_str()));
    if (kind == "bool") return document.SetBool(path, value != "0");
    if (kind == "text") return document.SetText(path, value);
    return false;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "palisar_extension_test_settings: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Fail("write|save|locate|default");
    const std::string_view command = argv[1];
    if (command == "default") {
        const std::string_view text = config::DefaultDocumentText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (argc < 3) return Fail("a document path is needed");
    const std::string path = argv[2];
    if (command == "locate") return testsupport::StoreLocation(path) ? 0 : Fail("cannot record");
    config::ConfigDocument document;
    if (command == "write") {
        if (!document.LoadDefault()) return Fail("no default document");
    } else if (command == "save") {
        if (auto loaded = document.Load(path); !loaded) return Fail(loaded.error().Message());
    } else {
        return Fail("unknown command");
    }
    for (int i = 3; i < argc; ++i) {
        if (!Edit(document, argv[i])) return Fail(std::string("cannot apply ") + argv[i]);
    }
    if (command == "write") {
        if (auto saved = document.Save(path); !saved) return Fail(saved.error().Message());
        return testsupport::StoreLocation(path) ? 0 : Fail("cannot record the location");
    }
    if (auto saved = document.SaveAndNotify(path); !saved) return Fail(saved.error().Message());
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    return 0;
}
