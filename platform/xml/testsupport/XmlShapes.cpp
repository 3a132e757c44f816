/*
 * Generates large settings documents by finding a piece of a given document and putting a repeated
 * unit there until the next one would pass the size asked for. Most generators only choose a place
 * (a Splice) and a unit, and leave the size arithmetic to Fill; deep nesting builds its text
 * itself, since its closing tags must match its opening ones in number. A constant table pairs
 * each generator with a name and, where the load must fail, a part of the expected message.
 * Nothing is generated until a caller invokes an entry's function.
 */
#include "XmlShapes.h"

#include <array>
#include <string>

namespace testsupport {
namespace {

// Where a shape puts its repeated units: anchor (a piece of the document, its first
// occurrence) is replaced by open, the units and close.
struct Splice {
    // The anchor is dropped from the result, so open or close has to repeat whatever part of it
    // should remain. The views own nothing: their text must outlive the call to Fill.
    std::string_view anchor;
    std::string_view open;
    std::string_view close;
};

// unit(text, i) appends the i-th unit; units are added while the whole fits in bytes.
template <typename Unit>
std::string Fill(std::string_view document, const Splice& splice, std::size_t bytes, Unit unit) {
    const std::size_t at = document.find(splice.anchor);
    // Without the anchor the document comes back unchanged and far too short, which the shape
    // test's check of the minimum size reports.
    if (at == std::string_view::npos) return std::string(document);
    const std::string_view after = document.substr(at + splice.anchor.size());
    std::string text;
    text.reserve(bytes);
    text.append(document.substr(0, at)).append(splice.open);
    // Room for the closing piece and the document's tail is set aside first, so the result never
    // ends in the middle of the document.
    const std::size_t rest = splice.close.size() + after.size();
    std::string piece;
    // Only a unit that does not fit ends the loop, so every unit must append at least one byte.
    for (std::size_t i = 0;; ++i) {
        piece.clear();
        unit(piece, i);
        // A unit that fits exactly is still added: with bytes 1000, rest 200 and 790 written, 10
        // more are taken and the next unit is not. The text thus ends less than one unit short of
        // bytes.
        if (text.size() + piece.size() + rest > bytes) break;
        text += piece;
    }
    text.append(splice.close).append(after);
    return text;
}

// A fixed unit, repeated.
std::string FillWith(std::string_view document, const Splice& splice, std::size_t bytes,
                     std::string_view unit) {
    return Fill(document, splice, bytes, [unit](std::string& text, std::size_t) { text += unit; });
}

constexpr Splice kInAllowed{"<Allowed/>", "<Allowed>\n", "      </Allowed>"};
// The anchor stops inside the root's start tag, so units land ahead of its own attributes and must
// begin with a blank.
constexpr Splice kOnRoot{"<Palisar", "<Palisar", ""};
constexpr Splice kInPasswordText{"<text/>", "<text>", "</text>"};
// Before the first child of the root, so that every lookup from the root passes them.
constexpr Splice kBeforeGeneral{"   <general>", "", "   <general>"};
// Inside general, between its elements: blanks there are layout.
constexpr Splice kInGeneral{"<enable>1</enable>", "<enable>1</enable>", ""};

std::string Sites(std::string_view document, std::size_t bytes) {
    return Fill(document, kInAllowed, bytes, [](std::string& text, std::size_t i) {
        text += "         <site";
        text += std::to_string(i);
        text += ".example.com/>\n";
    });
}

std::string SameSite(std::string_view document, std::size_t bytes) {
    return FillWith(document, kInAllowed, bytes, "<same.example.com/>\n");
}

std::string AttributesOnSites(std::string_view document, std::size_t bytes) {
    return Fill(document, kInAllowed, bytes, [](std::string& text, std::size_t i) {
        text += "<s";
        text += std::to_string(i);
        text += " a=\"1\" b=\"2\" c=\"3\" d=\"4\"/>\n";
    });
}

// All names differ, so a duplicate check finds nothing and has to go through the whole list. The
// first million attributes take 10,888,890 bytes.
std::string RootAttributes(std::string_view document, std::size_t bytes) {
    return Fill(document, kOnRoot, bytes, [](std::string& text, std::size_t i) {
        text += " a";
        text += std::to_string(i);
        text += "=\"\"";
    });
}

std::string NamespaceDeclarations(std::string_view document, std::size_t bytes) {
    return Fill(document, kOnRoot, bytes, [](std::string& text, std::size_t i) {
        const std::string n = std::to_string(i);
        text += " xmlns:p" + n + "=\"urn:p" + n + "\"";
    });
}

// Unit 0 already wrote a0, so the closing piece repeats the first name after all the others;
// comparing neighbours only would miss it.
std::string RepeatedAttributeLast(std::string_view document, std::size_t bytes) {
    constexpr Splice kLast{"<Palisar", "<Palisar", " a0=\"again\""};
    return Fill(document, kLast, bytes, [](std::string& text, std::size_t i) {
        text += " a";
        text += std::to_string(i);
        text += "=\"\"";
    });
}

std::string LongAttributeValue(std::string_view document, std::size_t bytes) {
    constexpr Splice kValue{"<Palisar", "<Palisar note=\"", "\""};
    return FillWith(document, kValue, bytes, "value ");
}

// The empty elements match the step "general" but have no children, so a lookup of general/mode
// must pass them all to reach the real one.
std::string SameNamedSiblings(std::string_view document, std::size_t bytes) {
    return FillWith(document, kBeforeGeneral, bytes, "<general/>\n");
}

// Three levels that match the start of the schedule paths and lead nowhere.
std::string SameNamedBranches(std::string_view document, std::size_t bytes) {
    constexpr Splice kBeforeSchedule{"   <schedule>", "", "   <schedule>"};
    return FillWith(document, kBeforeSchedule, bytes,
                    "<schedule><ie><interval><from/></interval></ie><self/></schedule>\n");
}

std::string DeepNesting(std::string_view document, std::size_t bytes) {
    const std::size_t at = document.find("<Allowed/>");
    // "<d>" and "</d>" for each level, "<Allowed></Allowed>" for "<Allowed/>".
    const std::size_t levels = (bytes - document.size() - 9) / 7;
    // The 9 is what the open and close tags need beyond "<Allowed/>", the 7 is one "<d></d>". For
    // 1000 bytes of document and 3000 asked, 1991 / 7 gives 284 levels and 2997 bytes. The
    // subtraction is unsigned and relies on bytes being well above the document's size.
    std::string text(document.substr(0, at));
    text += "<Allowed>";
    for (std::size_t i = 0; i < levels; ++i) text += "<d>";
    for (std::size_t i = 0; i < levels; ++i) text += "</d>";
    text += "</Allowed>";
    text += document.substr(at + 10);
    return text;
}

// Nesting just within the limit, again and again.
std::string NestingWithinLimit(std::string_view document, std::size_t bytes) {
    // Palisar, sites and Allowed lie above the chain, so its deepest element is at level 243 of
    // the 256 permitted. One chain is 1681 bytes, small enough for the shape test's 4096 bytes of
    // slack.
    std::string chain;
    for (int i = 0; i < 240; ++i) chain += "<n>";
    for (int i = 0; i < 240; ++i) chain += "</n>";
    chain += '\n';
    return FillWith(document, kInAllowed, bytes, chain);
}

// The units also nest far beyond 256 levels, yet the cause expected is the mismatch at </Banned>,
// not the depth.
std::string UnclosedElements(std::string_view document, std::size_t bytes) {
    constexpr Splice kInBanned{"<Banned/>", "<Banned>", "</Banned>"};
    return FillWith(document, kInBanned, bytes, "<u>");
}

std::string MoreRoots(std::string_view document, std::size_t bytes) {
    // The 10 is the length of "</Palisar>". The anchor is everything up to the root's end, so it
    // matches at position 0 and the units follow the root.
    const std::string_view root = document.substr(0, document.rfind("</Palisar>") + 10);
    const Splice afterRoot{root, root, "\n"};
    return FillWith(document, afterRoot, bytes, "<Palisar/>");
}

std::string LongText(std::string_view document, std::size_t bytes) {
    return FillWith(document, kInPasswordText, bytes, "password ");
}

std::string EntityReferences(std::string_view document, std::size_t bytes) {
    return FillWith(document, kInPasswordText, bytes, "&amp;&lt;&gt;&quot;&apos;");
}

std::string CharacterReferences(std::string_view document, std::size_t bytes) {
    return FillWith(document, kInPasswordText, bytes, "&#x263A;&#9731;");
}

std::string CdataSections(std::string_view document, std::size_t bytes) {
    return FillWith(document, kInPasswordText, bytes, "<![CDATA[<x>]]>");
}

// The blank keeps neighbouring sections from merging into one, although blanks at this place would
// otherwise be layout.
std::string CdataSectionsBetweenElements(std::string_view document, std::size_t bytes) {
    return FillWith(document, kInGeneral, bytes, "<![CDATA[x]]> ");
}

std::string Comments(std::string_view document, std::size_t bytes) {
    return FillWith(document, kInAllowed, bytes, "<!-- a comment -->\n");
}

std::string ProcessingInstructions(std::string_view document, std::size_t bytes) {
    return FillWith(document, kInAllowed, bytes, "<?palisar note?>\n");
}

std::string BlankLayout(std::string_view document, std::size_t bytes) {
    return FillWith(document, kInGeneral, bytes, " \t\r\n");
}

// Opening piece, units and closing piece form a single element name nearly as long as the whole
// text.
std::string LongName(std::string_view document, std::size_t bytes) {
    constexpr Splice kName{"<Allowed/>", "<Allowed><site", ".example.com/></Allowed>"};
    return FillWith(document, kName, bytes, "abcdefghij");
}

std::string NonAsciiNames(std::string_view document, std::size_t bytes) {
    return Fill(document, kInAllowed, bytes, [](std::string& text, std::size_t i) {
        // The literal is split because the c of "cher" is a hex digit and would be read as part of
        // the escape \xBC.
        text +=
            "<b\xC3\xBC"
            "cher";  // "bücher"
        text += std::to_string(i);
        text += ".\xE4\xBE\x8B/>\n";  // "例"
    });
}

// Names also serve as test names, so they must be unique and purely alphanumeric. A refusal is
// searched for within the load's message, so rewording that message means changing it here too.
constexpr std::array kShapes = {
    XmlShape{"Sites", Sites, nullptr},
    XmlShape{"SameSite", SameSite, nullptr},
    XmlShape{"AttributesOnSites", AttributesOnSites, nullptr},
    XmlShape{"RootAttributes", RootAttributes, nullptr},
    XmlShape{"NamespaceDeclarations", NamespaceDeclarations, nullptr},
    XmlShape{"RepeatedAttributeLast", RepeatedAttributeLast, "attribute a0 given twice"},
    XmlShape{"LongAttributeValue", LongAttributeValue, nullptr},
    XmlShape{"SameNamedSiblings", SameNamedSiblings, nullptr},
    XmlShape{"SameNamedBranches", SameNamedBranches, nullptr},
    XmlShape{"DeepNesting", DeepNesting, "elements nested deeper than 256 levels"},
    XmlShape{"NestingWithinLimit", NestingWithinLimit, nullptr},
    XmlShape{"UnclosedElements", UnclosedElements, "mismatched tag </Banned>"},
    XmlShape{"MoreRoots", MoreRoots, "more than one root element"},
    XmlShape{"LongText", LongText, nullptr},
    XmlShape{"EntityReferences", EntityReferences, nullptr},
    XmlShape{"CharacterReferences", CharacterReferences, nullptr},
    XmlShape{"CdataSections", CdataSections, nullptr},
    XmlShape{"CdataSectionsBetweenElements", CdataSectionsBetweenElements, nullptr},
    XmlShape{"Comments", Comments, nullptr},
    XmlShape{"ProcessingInstructions", ProcessingInstructions, nullptr},
    XmlShape{"BlankLayout", BlankLayout, nullptr},
    XmlShape{"LongName", LongName, nullptr},
    XmlShape{"NonAsciiNames", NonAsciiNames, nullptr},
};

}  // namespace

// The span refers to a constant with static storage, so callers may keep it for the whole run.
std::span<const XmlShape> XmlShapes() { return kShapes; }

}  // namespace testsupport
