// The XML document load: any bytes either fail (leaving the previous document as it was)
// or give a tree that can be walked, searched, written out and read back to the same text.
#include "FuzzSupport.h"
#include "platform/XmlDocument.h"

#include <string>

namespace {

using palisar::fuzz::AsText;
using platform::XmlDocument;
using platform::XmlNode;

// Walks every element (bounded), reading what a caller reads; returns how many it saw.
// path (when given) grows along the first element of each level while the names are ones
// a path step takes (a loaded document may hold names of the newer XML edition that a
// step does not).
std::size_t Walk(XmlNode node, int depth, std::string* path) {
    std::size_t seen = 0;
    for (; node && seen < 100000; node = node.NextSibling()) {
        ++seen;
        FUZZ_CHECK(!node.Name().empty(), "an element without a name");
        (void)node.Text();
        std::string* extend = nullptr;
        if (path && seen == 1 && depth < 4 && path->size() < 200 &&
            XmlDocument::IsValidElementName(node.Name())) {
            *path += "/" + std::string(node.Name());
            extend = path;
        }
        if (node.HasChildNodes()) {
            FUZZ_CHECK(node.FirstChild().Parent() == node, "a child whose parent is another");
            seen += Walk(node.FirstChild(), depth + 1, extend);
        }
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    XmlDocument document;
    FUZZ_CHECK(document.LoadXml("<keep><me/></keep>"), "the fixed document");
    const std::string before = document.ToString();
    if (!document.LoadXml(text)) {
        FUZZ_CHECK(document.ToString() == before, "a failed load changed the document");
        return 0;
    }
    const XmlNode root = document.DocumentElement();
    FUZZ_CHECK(root && !root.Parent(), "a loaded document without a root element");
    std::string path = std::string(root.Name());
    const bool named = XmlDocument::IsValidElementName(root.Name());
    Walk(root.FirstChild(), 1, named ? &path : nullptr);
    // The first path found leads to an element: what the configuration's lookups rely on.
    if (named) FUZZ_CHECK(document.SelectSingleNode(path), "the path " + path);
    (void)document.SelectSingleNode("Palisar/general/mode");

    const std::string written = document.ToString();
    XmlDocument again;
    FUZZ_CHECK(again.LoadXml(written), "written text does not load:\n" + written);
    FUZZ_CHECK(again.ToString() == written, "written text changes on its way back");

    // An edit keeps it loadable.
    XmlNode added = document.CreateElement("fuzz");
    FUZZ_CHECK(added && document.AppendChild(root, added), "append to the root");
    FUZZ_CHECK(document.SetText(added, "a < b & \"c\""), "set text");
    XmlDocument edited;
    FUZZ_CHECK(edited.LoadXml(document.ToString()), "an edited document does not load");
    return 0;
}
