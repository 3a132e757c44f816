// The host list import reader on any bytes (see ImportReaderCheck.h), and what only its names
// promise: each can become an element of the document and is the exact host of an http
// address made of it, never "localhost".
#include "ImportReaderCheck.h"
#include "exchange/NamesText.h"
#include "platform/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = palisar::fuzz::AsText(data, size);
    palisar::fuzz::CheckImportReader(quillet::exchange::ParseHostList, bytes);
    quillet::exchange::ImportNameList names;
    (void)quillet::exchange::ParseHostList(bytes, names);
    for (const std::string& name : names.Names()) {
        FUZZ_CHECK(platform::XmlDocument::IsValidElementName(name), "not an element name: " + name);
        FUZZ_CHECK(quillet::exchange::HostOfUrl("http://" + name) == name,
                   "not a host as it stands: " + name);
        FUZZ_CHECK(!platform::EqualNoCase(name, "localhost"), "this machine's own name");
    }
    return 0;
}
