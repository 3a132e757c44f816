/*
 * Checks a tree that pugixml has parsed in place for the rules the parse leaves open, and
 * afterwards decodes its values. Checker first goes over the top-level nodes, then walks the root
 * element's subtree, dropping layout blanks and merging CDATA sections on the way. Names and
 * values still point into the text at that stage, and that is how a fault finds its line and
 * column. CheckTree therefore has to run before DecodeTree, which replaces the raw values. Its
 * result tells whether there is something to decode.
 */
#include "TreeCheck.h"

#include "References.h"
#include "XmlNames.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace platform::xml_detail {
namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// "1." and at least one digit: "1.0" and "1.10" pass, "1." and "2.0" do not.
bool IsVersion(std::string_view v) {
    if (v.size() < 3 || v.substr(0, 2) != "1.") return false;
    for (const char c : v.substr(2)) {
        if (!IsAsciiDigit(c)) return false;
    }
    return true;
}

// Tests the form of the name alone, a letter and then letters, digits, ".", "_" or "-"; whether
// such an encoding exists is not looked at.
bool IsEncodingName(std::string_view v) {
    if (v.empty() || !((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z'))) {
        return false;
    }
    for (const char c : v) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsAsciiDigit(c) || c == '.' ||
              c == '_' || c == '-')) {
            return false;
        }
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Setting bit 0x20 maps 'X' (0x58) to 'x' (0x78). The comparison is exact when one side
        // holds nothing but ASCII letters, as "xml" does; for other characters it can pair
        // different ones, such as '[' and '{'.
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    }
    return true;
}

// Up to this many attributes an element's names are compared pair by pair.
constexpr std::size_t kFewAttributes = 16;
// No attribute has this position, so the comparison with it in CheckElement does not match.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Holds a view of the text and a reference to the facts, so both must outlive it. needsDecoding_
// is set along the way and not reset, so a Checker serves one Run.
class Checker {
public:
    Checker(std::string_view text, const TextFacts& facts)
        : text_(text), facts_(facts), colons_(text.find(':') != std::string_view::npos) {}

    Result<bool> Run(pugi::xml_document& document) {
        pugi::xml_node root;
        bool first = true;
        // All top-level nodes are seen before the root's content, so a second root element is
        // reported ahead of a bad name inside the first.
        for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
            switch (node.type()) {
                case pugi::node_declaration:
                    // pugixml matches the target without regard to case, so "<?XML" also arrives
                    // as a declaration node.
                    if (std::strcmp(node.name(), "xml") != 0) {
                        return Fault(node.name(), 2, "reserved processing instruction name");
                    }
                    // Being the first node is not enough, as blanks ahead of it may have left no
                    // node. The name must start right behind "<?": at offset 2, or at 5 after a
                    // byte order mark.
                    if (!first || Offset(node.name()) != TextStart(text_) + 2) {
                        return Fault(node.name(), 2, "the XML declaration must come first");
                    }
                    if (auto checked = CheckDeclaration(node); !checked) {
                        return Unexpected(std::move(checked).error());
                    }
                    break;
                case pugi::node_element:
                    if (root) return Fault(node.name(), 1, "more than one root element");
                    root = node;
                    break;
                case pugi::node_doctype:
                    return DocumentTypeFault(node);
                case pugi::node_pcdata:
                    // Kept blanks between top-level nodes are layout.
                    if (std::strspn(node.value(), " \t\r\n") == std::strlen(node.value())) {
                        break;
                    }
                    // Skips the leading blanks so that the position is that of the first real
                    // character.
                    return Fault(node.value() + std::strspn(node.value(), " \t\r\n"), 0,
                                 "text outside the root element");
                case pugi::node_cdata:
                    // "<![CDATA[" is 9 bytes long.
                    return Fault(node.value(), 9, "text outside the root element");
                case pugi::node_comment:
                case pugi::node_pi:
                    if (auto checked = CheckOther(node); !checked) {
                        return Unexpected(std::move(checked).error());
                    }
                    break;
                default:
                    break;
            }
            first = false;
        }
        if (!root) return Unexpected(ErrorKind::Malformed, "no root element");
        if (auto walked = Walk(root); !walked) return Unexpected(std::move(walked).error());
        // False lets the caller leave out DecodeTree.
        return needsDecoding_;
    }

private:
    std::size_t Offset(const char* p) const {
        // std::less_equal orders unrelated pointers too, where the built-in operator gives no
        // dependable answer. A string outside the text, such as the static one pugixml returns for
        // a missing name, yields offset 0.
        const std::less_equal<const char*> le;
        if (le(text_.data(), p) && le(p, text_.data() + text_.size())) {
            return static_cast<std::size_t>(p - text_.data());
        }
        return 0;
    }

    // A fault at the markup whose name or value starts at p, back bytes after its "<".
    Unexpected Fault(const char* p, std::size_t back, const std::string& what,
                     ErrorKind kind = ErrorKind::Malformed) const {
        const std::size_t offset = Offset(p);
        // Stops at 0 rather than wrapping when the offset is smaller than the markup before it.
        return FaultAtOffset(offset >= back ? offset - back : 0, what, kind);
    }

    Unexpected FaultAtOffset(std::size_t offset, const std::string& what,
                             ErrorKind kind = ErrorKind::Malformed) const {
        return Unexpected(kind,
                          DescribePosition(text_, offset, facts_.breaksAfterNames) + ": " + what);
    }

    Unexpected DocumentTypeFault(const pugi::xml_node& node) const {
        // Its "<" may carry the NUL that ends a text before it.
        const std::size_t value = Offset(node.value());
        // Searches backwards from the value, so an earlier "!DOCTYPE" inside a comment is not
        // taken for this one. If the match is at 11, the "<" was at 10, and 10 is reported.
        const std::size_t at = text_.rfind("!DOCTYPE", value);
        return FaultAtOffset(at == std::string_view::npos || at == 0 ? value : at - 1,
                             "document type declarations are not accepted", ErrorKind::Refused);
    }

    Result<void> CheckName(const char* name) const {
        // In an ASCII text the full check is skipped and the colon test alone remains.
        if (facts_.nonAscii && !IsXmlName(name)) return Fault(name, 0, "invalid name");
        return CheckPrefix(name);
    }

    // "p:" and ":x" are no names here: paths match the part after a prefix, and these have
    // none (pugixml reads them without a word; the fuzz target met an element named "").
    Result<void> CheckPrefix(const char* name) const {
        if (!colons_) return Ok();
        const char* colon = std::strchr(name, ':');
        if (colon != nullptr && (colon == name || colon[1] == '\0'))
            return Fault(name, 0, "invalid name");
        return Ok();
    }

    Result<void> CheckDeclaration(const pugi::xml_node& declaration) const {
        static constexpr std::array<std::string_view, 3> kOrder = {"version", "encoding",
                                                                   "standalone"};
        // Moves forward only, so an unknown, repeated or misplaced name runs to the end of kOrder
        // and fails. After encoding next is 2, and a version that follows is no longer found.
        std::size_t next = 0;
        bool hasVersion = false;
        for (pugi::xml_attribute a = declaration.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            const std::string_view value = a.value();
            while (next < kOrder.size() && kOrder[next] != name) ++next;
            if (next == kOrder.size())
                return Fault(declaration.name(), 2, "malformed XML declaration");
            if (name == "version") {
                if (!IsVersion(value)) {
                    return Fault(declaration.name(), 2,
                                 "unsupported XML version " + std::string(value));
                }
                hasVersion = true;
            } else if (name == "encoding" ? !IsEncodingName(value)
                                          : (value != "yes" && value != "no")) {
                return Fault(declaration.name(), 2, "malformed XML declaration");
            }
            ++next;
        }
        // Leaving out version passes the order test, since the loop may skip entries, so it is
        // tested separately.
        if (!hasVersion) return Fault(declaration.name(), 2, "malformed XML declaration");
        return Ok();
    }

    // Comments, processing instructions and CDATA sections.
    Result<void> CheckOther(const pugi::xml_node& node) {
        const char* value = node.value();
        if (node.type() == pugi::node_comment) {
            const std::string_view text = value;
            // A trailing "-" would make "--->" together with the end of the comment. The 4 below
            // steps back over "<!--".
            if (text.find("--") != std::string_view::npos || text.ends_with('-')) {
                return Fault(value, 4, "\"--\" inside a comment");
            }
        } else if (node.type() == pugi::node_pi) {
            if (EqualsNoCase(node.name(), "xml")) {
                return Fault(node.name(), 2, "reserved processing instruction name");
            }
            if (auto named = CheckName(node.name()); !named) return named;
        }
        // References mean nothing in these nodes, so a CR is the one thing DecodeTree has to
        // change.
        if (std::strchr(value, '\r') != nullptr) needsDecoding_ = true;
        return Ok();
    }

    Result<void> CheckValue(const char* value, bool attribute, RawTextFacts& facts) {
        std::size_t errorAt = 0;
        auto checked = CheckRawValue(value, attribute, errorAt);
        if (!checked) {
            // errorAt counts from the start of the value, so it is added to the value's own
            // offset. facts is left untouched on failure.
            return FaultAtOffset(Offset(value) + errorAt, checked.error().Message());
        }
        facts = *checked;
        if (facts.needsDecoding) needsDecoding_ = true;
        return Ok();
    }

    // The element's name, then each attribute's name, whether it repeats an earlier one,
    // and its value: the first fault in document order is the one reported.
    Result<void> CheckElement(const pugi::xml_node& element) {
        if (auto named = CheckName(element.name()); !named) return named;
        // Found ahead but reported only when the loop gets there: in a="1" b=BAD a="2", a fault in
        // the value of b comes first.
        const std::size_t repeated = FirstRepeatedAttribute(element);
        std::size_t position = 0;
        for (pugi::xml_attribute a = element.first_attribute(); a;
             a = a.next_attribute(), ++position) {
            if (auto named = CheckName(a.name()); !named) return named;
            if (position == repeated) {
                return Fault(a.name(), 0, "attribute " + std::string(a.name()) + " given twice");
            }
            RawTextFacts facts;
            if (auto checked = CheckValue(a.value(), true, facts); !checked) return checked;
        }
        return Ok();
    }

    // The position of the first attribute whose name an earlier one has, or npos. A few
    // are compared pair by pair; more are sorted by name, so that equal names stand
    // together: O(n log n) comparisons for n attributes, whatever the names (a hash set
    // could be flooded by names chosen to collide).
    static std::size_t FirstRepeatedAttribute(const pugi::xml_node& element) {
        std::array<std::string_view, kFewAttributes> few;
        std::size_t count = 0;
        pugi::xml_attribute a = element.first_attribute();
        for (; a && count < kFewAttributes; a = a.next_attribute()) {
            const std::string_view name = a.name();
            // Only the first count entries are filled; the others are empty views and must not
            // take part.
            if (std::find(few.begin(), few.begin() + static_cast<std::ptrdiff_t>(count), name) !=
                few.begin() + static_cast<std::ptrdiff_t>(count)) {
                return count;
            }
            few[count++] = name;
        }
        // Either the attributes have run out without a repeat, or 16 different names are stored
        // and a is the seventeenth.
        if (!a) return kNone;
        std::vector<std::string_view> names(few.begin(), few.end());
        for (; a; a = a.next_attribute()) names.emplace_back(a.name());
        std::vector<std::size_t> order(names.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorts positions, not names, and breaks ties by position, so within a run of equal names
        // the second one is the earliest repeat.
        std::sort(order.begin(), order.end(), [&names](std::size_t x, std::size_t y) {
            return names[x] != names[y] ? names[x] < names[y] : x < y;
        });
        std::size_t first = kNone;
        for (std::size_t i = 1; i < order.size(); ++i) {
            // With x at 0 and 19 and y at 3 and 17, the runs give 19 and 17, and 17 is kept.
            if (names[order[i]] == names[order[i - 1]]) first = std::min(first, order[i]);
        }
        return first;
    }

    // Adjacent CDATA sections are one text, as the system's engine kept them.
    static void MergeFollowingSections(pugi::xml_node& section) {
        pugi::xml_node next = section.next_sibling();
        // A missing sibling has the type node_null, so it ends the merge as well.
        if (next.type() != pugi::node_cdata) return;
        std::string merged = section.value();
        while (next.type() == pugi::node_cdata) {
            merged += next.value();
            // The sibling has to be fetched before next is removed, because a removed node no
            // longer leads anywhere.
            const pugi::xml_node after = next.next_sibling();
            section.parent().remove_child(next);
            next = after;
        }
        // Set once after the loop, so that a long row of sections is not copied again for each
        // one. The value may now lie outside the text, where Offset would give 0.
        section.set_value(merged.c_str(), merged.size());
    }

    static bool BetweenSections(const pugi::xml_node& text) {
        return text.previous_sibling().type() == pugi::node_cdata &&
               text.next_sibling().type() == pugi::node_cdata;
    }

    static bool HasElementChild(const pugi::xml_node& node) {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element) return true;
        }
        return false;
    }

    // Pre-order over root's subtree without recursion. depth is the number of elements
    // above the node.
    Result<void> Walk(const pugi::xml_node& root) {
        // Whether the element at each level holds an element child, for its texts.
        std::array<bool, kMaxDepth + 2> mixed{};
        // The children of an element at depth d sit at d + 1 and look up their parent's entry in
        // mixed under their own depth.
        pugi::xml_node node = root;
        int depth = 0;
        for (;;) {
            const pugi::xml_node_type type = node.type();
            if (type == pugi::node_element) {
                // Tested before mixed is written. The deepest element accepted is at kMaxDepth -
                // 1, and its children use entry kMaxDepth, which is still within the array.
                if (depth >= kMaxDepth) {
                    return Fault(
                        node.name(), 1,
                        "elements nested deeper than " + std::to_string(kMaxDepth) + " levels");
                }
                if (node.first_attribute()) {
                    if (auto checked = CheckElement(node); !checked) return checked;
                } else if (facts_.nonAscii) {
                    // The common element without attributes skips CheckElement; its name gets the
                    // same tests here.
                    if (auto named = CheckName(node.name()); !named) return named;
                } else if (auto prefixed = CheckPrefix(node.name()); !prefixed) {
                    return prefixed;
                }
                if (pugi::xml_node child = node.first_child()) {
                    // Worked out once on entering the element and not for each text in it, so the
                    // scans together stay linear in the number of nodes.
                    mixed[static_cast<std::size_t>(depth) + 1] = HasElementChild(node);
                    node = child;
                    ++depth;
                    continue;
                }
            } else if (type == pugi::node_pcdata) {
                RawTextFacts facts;
                if (auto checked = CheckValue(node.value(), false, facts); !checked) return checked;
                // In <r> <e> </e> </r> the blanks beside e go, while the one inside e stays, since
                // e has no element child.
                if (facts.blank && mixed[static_cast<std::size_t>(depth)] &&
                    !BetweenSections(node)) {
                    // Blank text beside elements is layout, not content; between two
                    // CDATA sections it is text between texts (dropped, the sections
                    // would read as one once saved).
                    pugi::xml_node blank = node;
                    // Advance must come before the removal, which frees the node and with it the
                    // way to its siblings and parent.
                    const bool more = Advance(node, depth);
                    blank.parent().remove_child(blank);
                    if (!more) return Ok();
                    continue;
                }
            } else if (type == pugi::node_doctype) {
                return DocumentTypeFault(node);
            } else if (type == pugi::node_cdata) {
                // Merging first lets the CR test below cover the sections that were joined on,
                // which the walk no longer meets.
                MergeFollowingSections(node);
                if (std::strchr(node.value(), '\r') != nullptr) needsDecoding_ = true;
            } else {
                if (auto checked = CheckOther(node); !checked) return checked;
            }
            if (!Advance(node, depth)) return Ok();
        }
    }

    // Moves node to the next node in document order that is not below it, within the root
    // element, and depth with it; false when there is none.
    static bool Advance(pugi::xml_node& node, int& depth) {
        for (;;) {
            // Tested before the siblings, since those of the root element are top-level nodes and
            // Run has already dealt with them.
            if (depth == 0) return false;  // the root element itself
            if (pugi::xml_node next = node.next_sibling()) {
                node = next;
                return true;
            }
            node = node.parent();
            --depth;
        }
    }

    // The text as the parse left it, with NULs behind the names; the strings of the tree point
    // into it.
    std::string_view text_;
    const TextFacts& facts_;
    bool colons_;  // the text holds a ':' somewhere, so a name may hold one
    bool needsDecoding_ = false;
};

}  // namespace

// The document is not const because the walk removes and merges nodes. After a fault it may be
// partly changed already.
Result<bool> CheckTree(pugi::xml_document& document, std::string_view text,
                       const TextFacts& facts) {
    return Checker(text, facts).Run(document);
}

// Must run once, and only on a tree CheckTree has accepted: DecodeValue is used without an error
// check, and a second pass would turn "&amp;lt;", already decoded to "&lt;", into "<".
void DecodeTree(pugi::xml_document& document) {
    pugi::xml_node node = document.first_child();
    while (node) {
        switch (node.type()) {
            case pugi::node_pcdata:
                // Values without these characters are left in place, which spares a copy.
                if (std::strpbrk(node.value(), "&\r") != nullptr) {
                    node.set_value(DecodeValue(node.value(), false).c_str());
                }
                break;
            case pugi::node_cdata:
            case pugi::node_comment:
            case pugi::node_pi:
                if (std::strchr(node.value(), '\r') != nullptr) {
                    // "&" is an ordinary character in these nodes, so only line ends are changed.
                    node.set_value(NormalizeLineEnds(node.value()).c_str());
                }
                break;
            case pugi::node_element:
                for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                    // Tab and line feed are included because XML reads them as spaces when they
                    // stand literally in an attribute value.
                    if (std::strpbrk(a.value(), "&\r\n\t") != nullptr) {
                        a.set_value(DecodeValue(a.value(), true).c_str());
                    }
                }
                break;
            default:
                break;
        }
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        // The climb ends at the document node, which has neither sibling nor parent, so node
        // becomes null and the outer loop stops.
        if (node) node = node.next_sibling();
    }
}

}  // namespace platform::xml_detail
