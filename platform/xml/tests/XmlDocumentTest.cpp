/*
 * Pins what callers of the document service rely on: loading and the whitespace rule, path
 * selection, typed writes, name rules, and edits that are refused without changing the content.
 * Many cases compare the saved text, which shows the whole tree at once; others walk it through
 * node handles. A fixture supplies the default document freshly loaded, while tests with input of
 * their own build a document in place. Handles point into the document that made them, so tests
 * select again after a load.
 */
#include "platform/XmlDocument.h"

#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace platform {
namespace {

using testsupport::kDeclaration;
using testsupport::kDefaultDocument;

// Names of the element children in document order, as a caller walking a list sees them.
std::vector<std::string> ChildNames(XmlNode parent) {
    std::vector<std::string> names;
    // Name() returns a view, so each name is copied into a string that no later edit of the tree
    // can touch.
    for (XmlNode c = parent.FirstChild(); c; c = c.NextSibling()) names.emplace_back(c.Name());
    return names;
}

// Every element as "path=text" for leaves and "path" for containers, in document order.
void Flatten(XmlNode node, const std::string& prefix, std::vector<std::string>& out) {
    // The root has no prefix and so gets no leading slash. The default document begins "Palisar",
    // "Palisar/general", "Palisar/general/enable=1".
    const std::string path =
        prefix.empty() ? std::string(node.Name()) : prefix + "/" + std::string(node.Name());
    if (!node.HasChildNodes()) {
        out.push_back(path + "=" + node.Text());
        return;
    }
    // A container is listed without text, because Text() would gather that of everything below it
    // and repeat its leaves.
    out.push_back(path);
    for (XmlNode c = node.FirstChild(); c; c = c.NextSibling()) Flatten(c, path, out);
}

std::vector<std::string> Flatten(const XmlDocument& doc) {
    std::vector<std::string> out;
    // Without this check a document with no root would flatten to one entry, "=", instead of none.
    if (doc.DocumentElement()) Flatten(doc.DocumentElement(), "", out);
    return out;
}

// Every test gets a fixture object of its own, so edits to the document do not carry over to the
// next test.
class DefaultDocumentTest : public ::testing::Test {
protected:
    // A failed assertion here also keeps the test body from running on an empty document.
    void SetUp() override { ASSERT_TRUE(doc_.LoadXml(kDefaultDocument)); }
    XmlNode Select(std::string_view path) const { return doc_.SelectSingleNode(path); }
    XmlDocument doc_;
};

// ---- loading and the whitespace rule -------------------------------------------------

TEST_F(DefaultDocumentTest, SavedTextIsTheDefaultLayoutWithADeclaration) {
    // The blank text between elements is dropped on load, so the indentation compared here is the
    // serializer's own and not an echo of the input.
    EXPECT_EQ(doc_.ToString(), kDeclaration + kDefaultDocument);
}

TEST(XmlWhitespaceTest, TabsNoWhitespaceAndCrLfReadLikeTheDefaultLayout) {
    XmlDocument reference;
    ASSERT_TRUE(reference.LoadXml(kDefaultDocument));
    const std::vector<std::string> expected = Flatten(reference);

    std::string tabs, compact, crlf;
    // Derives three layouts from the one text. Dropping every blank and line end for the compact
    // one is harmless only because no tag or value in the default document contains any.
    for (const char c : kDefaultDocument) {
        tabs += c == ' ' ? '\t' : c;
        if (c != ' ' && c != '\n') compact += c;
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const struct {
        const char* name;
        std::string text;
    } layouts[] = {{"tabs", tabs}, {"compact", compact}, {"crlf", crlf}};
    for (const auto& layout : layouts) {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(layout.text)) << layout.name;
        // Same elements and same saved text: the layout a document came in leaves no trace.
        EXPECT_EQ(Flatten(doc), expected) << layout.name;
        EXPECT_EQ(doc.ToString(), reference.ToString()) << layout.name;
        EXPECT_EQ(ChildNames(doc.SelectSingleNode("Palisar/sites")),
                  (std::vector<std::string>{"Allowed", "Banned"}))
            << layout.name;
    }
}

TEST(XmlWhitespaceTest, LeafTextKeepsItsBlanks) {
    XmlDocument doc;
    // The blanks in c stay because c holds no element. In d the runs " x " and " y " surround e,
    // and joined they give two blanks in the middle.
    ASSERT_TRUE(doc.LoadXml("<a>\n  <b>  two  </b>\n  <c>   </c>\n  <d> x <e/> y </d>\n</a>"));
    EXPECT_EQ(doc.SelectSingleNode("a/b").Text(), "  two  ");
    EXPECT_EQ(doc.SelectSingleNode("a/c").Text(), "   ");
    // Text with content beside an element stays; only blank-only text goes.
    EXPECT_EQ(doc.SelectSingleNode("a/d").Text(), " x  y ");
    EXPECT_EQ(ChildNames(doc.DocumentElement()), (std::vector<std::string>{"b", "c", "d"}));
}

TEST(XmlWhitespaceTest, TextBesideElementsKeepsEveryNonBlankRun) {
    struct Case {
        const char* document;
        const char* text;  // of the root
        int elements;      // element children of the root
    };
    // In the first case the run before c keeps its leading blanks, while the blank run after c
    // goes. In the comment case two runs of two blanks join to four, since a comment is no
    // element. In the last case the line ends around b go, but those inside it stay and are read
    // as LF.
    const Case cases[] = {
        {"<a><b/>  x<c/>  </a>", "  x", 2},
        {"<a><b/>  x  </a>", "  x  ", 1},
        {"<a><b/>&#32;  <c/></a>", "", 2},  // blank only, even via a reference
        {"<a><b/>  &amp;  <c/></a>", "  &  ", 2},
        {"<a><b/>  <![CDATA[ y ]]>  </a>", " y ", 1},  // the CDATA section is kept as is
        {"<a>  <!--c-->  </a>", "    ", 0},            // no element beside: a leaf's text
        {"<a>\r\n  <b>\r\n  v\r\n  </b>\r\n</a>", "\n  v\n  ", 1},
    };
    // Text() of the root includes text inside its child elements, which is how the last case sees
    // the content of b.
    for (const Case& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(c.document)) << c.document;
        EXPECT_EQ(doc.DocumentElement().Text(), c.text) << c.document;
        EXPECT_EQ(static_cast<int>(ChildNames(doc.DocumentElement()).size()), c.elements)
            << c.document;
    }
}

TEST_F(DefaultDocumentTest, FailedLoadsKeepThePreviousContent) {
    // Makes the content differ from a fresh load, so the checks below can tell kept content from
    // the default document loaded anew.
    ASSERT_TRUE(doc_.SetInt(Select("Palisar/general/mode"), 7));
    const std::string before = doc_.ToString();
    // The failures belong to different stages: broken markup, a tree with two roots or none, an
    // entity nobody defined, and bytes that are not UTF-8. None may touch the old tree, which is
    // replaced only once parsing has fully succeeded.
    const std::string failures[] = {
        "",
        "not xml at all",
        "<Palisar><general></Palisar>",
        "<a/><b/>",
        "<?xml version=\"1.0\"?>",
        "<a>&undefined;</a>",
        "<a>\xC3</a>",  // truncated UTF-8
    };
    for (const std::string& text : failures) {
        EXPECT_FALSE(doc_.LoadXml(text)) << text;
        EXPECT_EQ(doc_.ToString(), before) << text;
    }
    // Fails while fetching, before there is anything to parse.
    EXPECT_FALSE(doc_.Load("/nonexistent/palisar/config.xml"));
    EXPECT_EQ(doc_.ToString(), before);
    EXPECT_EQ(Select("Palisar/general/mode").Text(), "7");
}

TEST_F(DefaultDocumentTest, SuccessfulLoadReplacesEverything) {
    ASSERT_TRUE(doc_.LoadXml("<other><x>1</x></other>"));
    // A load replaces the content and never merges, so the old root is gone.
    EXPECT_FALSE(Select("Palisar"));
    EXPECT_EQ(doc_.DocumentElement().Name(), "other");
    EXPECT_EQ(Select("other/x").Text(), "1");
}

TEST(XmlLoadTest, TextIsUtf8WhateverItsDeclarationSays) {
    XmlDocument doc;
    // The two bytes C3 A9 are one character in UTF-8 but would be two in the declared encoding.
    // Text handed over in memory is read with the declaration's encoding ignored.
    ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xC3\xA9</a>"));
    EXPECT_EQ(doc.DocumentElement().Text(), "caf\xC3\xA9");
}

TEST(XmlLoadTest, TooLargeTextIsRefused) {
    std::string text = "<a>";
    // With the seven bytes of the two tags, the text is seven bytes over the limit.
    text.append(XmlDocument::kMaxDocumentBytes, 'x');
    text += "</a>";
    XmlDocument doc;
    const Result<void> loaded = doc.LoadXml(text);
    ASSERT_FALSE(loaded);
    // The message stands alone because text in memory has no location to put in front of it, as
    // Load does.
    EXPECT_EQ(loaded.error().Message(), "larger than 64 MiB");
    EXPECT_TRUE(doc.IsEmpty());
}

TEST(XmlLoadTest, NewDocumentIsEmptyAndCannotBeSaved) {
    XmlDocument doc;
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_FALSE(doc.DocumentElement());
    EXPECT_FALSE(doc.SelectSingleNode("Palisar"));
    // An empty document yields an empty string, without even a declaration.
    EXPECT_EQ(doc.ToString(), "");
    // Elements can be made in an empty document (the engine allows it) but not saved.
    EXPECT_TRUE(doc.CreateElement("a"));
}

// ---- selection ----------------------------------------------------------------------

TEST_F(DefaultDocumentTest, SelectsByExactChildSteps) {
    EXPECT_EQ(Select("Palisar").Name(), "Palisar");
    // The document has several elements named enable. Each step looks only at direct children, so
    // this one and the next line's must not be confused.
    EXPECT_EQ(Select("Palisar/general/password/enable").Text(), "0");
    EXPECT_EQ(Select("Palisar/general/enable").Text(), "1");
    EXPECT_EQ(Select("Palisar/schedule/self/interval/to/Min").Name(), "Min");
    EXPECT_EQ(Select("Palisar/sites/Banned").Parent().Name(), "sites");
}

TEST_F(DefaultDocumentTest, StepsThatAreNotPresentOrNotNamesAreNotFound) {
    // The path is split at slashes and every step must be a valid element name before any search
    // starts. A leading, trailing or doubled slash makes an empty step, and wildcards, predicates,
    // dots and prefixes are no names. The others are well formed but match nothing: names are case
    // sensitive, and "general" exists only below the root.
    const char* paths[] = {
        "",
        "palisar",
        "Palisar/sites/allowed",
        "Palisar/general/",
        "/Palisar",
        "Palisar//general",
        "Palisar/*",
        "Palisar/general[1]",
        "Palisar/general/..",
        "Palisar/./general",
        "Palisar/general | Palisar/sites",
        "Palisar/1abc",
        "Palisar/a b",
        "Palisar/general/mode/text()",
        "Palisar/sites/Allowed/x:y",
        "general",
    };
    for (const char* path : paths) EXPECT_FALSE(Select(path)) << path;
}

TEST(XmlSelectTest, FirstOfDuplicateNamesInDocumentOrder) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><k>1</k><x/><k>2</k></r>"));
    // The path search and the direct child lookup must agree on which of two equal names comes
    // first.
    EXPECT_EQ(doc.SelectSingleNode("r/k").Text(), "1");
    EXPECT_EQ(doc.FindChild(doc.DocumentElement(), "k").Text(), "1");
}

// The path is matched as a whole: an element that matches a step but has no match for the
// rest gives way to the next one of its name, and the result is the first match in
// document order.
struct WholePathCase {
    // Also becomes the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* document;
    const char* path;
    // An empty string means an element was found and has no text, which is not the same as
    // nullptr.
    const char* text;  // of the element found; nullptr: none
    // Without this the test library would print the raw bytes of the struct, which hold pointers.
    friend void PrintTo(const WholePathCase& c, std::ostream* os) { *os << c.name; }
};

class WholePathTest : public ::testing::TestWithParam<WholePathCase> {};

TEST_P(WholePathTest, FindsTheFirstElementThatMatchesTheWholePath) {
    const WholePathCase& c = GetParam();
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(c.document));
    const XmlNode found = doc.SelectSingleNode(c.path);
    if (c.text == nullptr) {
        EXPECT_FALSE(found);
    } else {
        // Stops here on a miss, so that an empty result cannot pass for an element with empty
        // text.
        ASSERT_TRUE(found);
        EXPECT_EQ(found.Text(), c.text);
    }
}

// In BacktracksTwoLevels the first a has a b without c and no second b, so the search climbs back
// to a and moves to its next sibling. There the first b holds an empty c, which wins over the
// later one with text 3; hence the expected empty string. In OtherNamesBetween the b under z must
// not count, because z does not match the step a.
INSTANTIATE_TEST_SUITE_P(
    Paths, WholePathTest,
    ::testing::Values(
        WholePathCase{"EmptyFirstSibling", "<r><a/><a><b>2</b></a></r>", "r/a/b", "2"},
        WholePathCase{"FirstOfSeveralMatches", "<r><a><b>1</b></a><a><b>2</b></a></r>", "r/a/b",
                      "1"},
        WholePathCase{"BacktracksTwoLevels", "<r><a><b/></a><a><b><c/></b><b><c>3</c></b></a></r>",
                      "r/a/b/c", ""},
        WholePathCase{"BacktracksPastADeadEndBranch",
                      "<r><a><b><x/></b></a><a><b><c>4</c></b></a></r>", "r/a/b/c", "4"},
        WholePathCase{"OtherNamesBetween", "<r><a/><z><b>no</b></z><a><b>5</b></a></r>", "r/a/b",
                      "5"},
        WholePathCase{"NoMatchAnywhere", "<r><a/><a><c/></a></r>", "r/a/b", nullptr},
        WholePathCase{"CaseCounts", "<r><A><b>x</b></A><a/></r>", "r/a/b", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefaultDocumentTest, WalkMeetsOnlyElements) {
    // The list shows elements only, in document order, and password appears once without its
    // children.
    EXPECT_EQ(
        ChildNames(Select("Palisar/general")),
        (std::vector<std::string>{"enable", "mode", "banners", "popup", "password", "disbanned"}));
    EXPECT_FALSE(Select("Palisar/sites/Allowed").HasChildNodes());
    EXPECT_FALSE(Select("Palisar/sites/Allowed").FirstChild());
    // A leaf's text is not a child node.
    EXPECT_FALSE(Select("Palisar/general/mode").HasChildNodes());
    // The last child is followed by nothing but the line's layout, which must not count as a
    // sibling.
    EXPECT_FALSE(Select("Palisar/general/disbanned").NextSibling());
    // Above the root is only the document itself, which is not shown as an element.
    EXPECT_FALSE(doc_.DocumentElement().Parent());
}

TEST(XmlNodeTest, TextConcatenatesEverythingBelow) {
    XmlDocument doc;
    // The pieces come in document order at every depth: x, y, z, then the CDATA content unparsed,
    // then the two references replaced. Reference 233 becomes the UTF-8 bytes C3 A9.
    ASSERT_TRUE(doc.LoadXml("<a>x<b>y<c>z</c></b><![CDATA[<w>]]>&amp;&#233;</a>"));
    EXPECT_EQ(doc.DocumentElement().Text(), "xyz<w>&\xC3\xA9");
}

// ---- typed values -------------------------------------------------------------------

TEST_F(DefaultDocumentTest, TypedWritesReplaceTheText) {
    // The handles are taken once and used across all writes, since a write replaces what is inside
    // the element and not the element itself.
    XmlNode mode = Select("Palisar/general/mode");
    XmlNode banners = Select("Palisar/general/banners");
    XmlNode text = Select("Palisar/general/password/text");
    EXPECT_TRUE(doc_.SetInt(mode, -42));
    EXPECT_EQ(mode.Text(), "-42");
    // The two ends of the range must come out in full, sign included.
    EXPECT_TRUE(doc_.SetInt(mode, INT_MIN));
    EXPECT_EQ(mode.Text(), "-2147483648");
    EXPECT_TRUE(doc_.SetInt(mode, INT_MAX));
    EXPECT_EQ(mode.Text(), "2147483647");
    EXPECT_TRUE(doc_.SetBool(banners, false));
    EXPECT_EQ(banners.Text(), "0");
    EXPECT_TRUE(doc_.SetBool(banners, true));
    EXPECT_EQ(banners.Text(), "1");
    EXPECT_TRUE(doc_.SetText(text, "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"));
    EXPECT_EQ(text.Text(), "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");
    // Empty text leaves the element with no child at all, so it is saved as an empty tag and not
    // as an opening and closing pair.
    EXPECT_TRUE(doc_.SetText(text, ""));
    EXPECT_EQ(text.Text(), "");
    EXPECT_NE(doc_.ToString().find("<text/>"), std::string::npos);
}

TEST(XmlTypedValueTest, SetTextReplacesTheWholeContent) {
    XmlDocument doc;
    // The element v mixes text, a child element and a comment, and a write must clear all three.
    ASSERT_TRUE(doc.LoadXml("<r><v>a<b>inner</b>c<!--note--></v><w/></r>"));
    XmlNode v = doc.SelectSingleNode("r/v");
    ASSERT_TRUE(doc.SetText(v, "plain"));
    EXPECT_EQ(v.Text(), "plain");
    EXPECT_FALSE(v.HasChildNodes());
    // A lookup after the write must not reach the freed child, so SetText drops the element's
    // child index before it frees the content.
    EXPECT_FALSE(doc.SelectSingleNode("r/v/b"));
    EXPECT_EQ(doc.ToString(), kDeclaration + "<r>\n   <v>plain</v>\n   <w/>\n</r>\n");
}

TEST(XmlTypedValueTest, MarkupCharactersAreEscapedAndComeBack) {
    // Each part can go wrong on its own: a raw CR LF would be read back as a single LF, "]]>" may
    // not stand in text, and the literal "&amp;" would shrink to "&" if its ampersand were not
    // escaped again. The last four bytes are one character beyond U+FFFF.
    const std::string value = "a<b>&c\"d'e\r\nf\tg ]]> &amp; caf\xC3\xA9 \xF0\x9F\x98\x80";
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><v/></r>"));
    ASSERT_TRUE(doc.SetText(doc.SelectSingleNode("r/v"), value));
    const std::string saved = doc.ToString();
    // The "<b>" in the value must not appear as a tag in the output.
    EXPECT_EQ(saved.find("<b>"), std::string::npos);
    XmlDocument again;
    ASSERT_TRUE(again.LoadXml(saved));
    EXPECT_EQ(again.SelectSingleNode("r/v").Text(), value);
}

TEST(XmlTypedValueTest, TextThatCouldNotBeReadBackIsRefused) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><v>old</v></r>"));
    XmlNode v = doc.SelectSingleNode("r/v");
    // The first entry passes its length, because a string built from the bare literal would stop
    // at the NUL and hold just "a", which is valid.
    const std::string refused[] = {
        std::string("a\0b", 3),  // NUL
        "bell\x07",              // C0 control
        "\xC3",                  // truncated sequence
        "\xC0\xAF",              // overlong '/'
        "\xED\xA0\x80",          // surrogate
        "\xEF\xBF\xBF",          // U+FFFF
        "\xFF",
    };
    // The text is checked before the element is touched, so the old value survives every refusal.
    for (const std::string& text : refused) {
        EXPECT_FALSE(doc.SetText(v, text));
        EXPECT_EQ(v.Text(), "old");
    }
}

// ---- creating and editing -----------------------------------------------------------

struct NameCase {
    const char* name;
    bool valid;
    // The names contain dots, blanks and other characters a test name cannot hold, so the cases
    // are only numbered and this label tells which one failed.
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class ElementNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ElementNameTest, CreateElementAcceptsExactlyTheValidNames) {
    const NameCase& c = GetParam();
    // The static check and CreateElement must give the same answer.
    EXPECT_EQ(XmlDocument::IsValidElementName(c.name), c.valid) << c.name;
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r/>"));
    const XmlNode created = doc.CreateElement(c.name);
    EXPECT_EQ(static_cast<bool>(created), c.valid) << c.name;
    if (!created) return;
    EXPECT_EQ(created.Name(), c.name);
    // A created element is not saved until it has a place in the tree, so it is appended before
    // the round trip.
    ASSERT_TRUE(doc.AppendChild(doc.DocumentElement(), created));
    // What was accepted must survive a save and a reload under the same name.
    XmlDocument again;
    ASSERT_TRUE(again.LoadXml(doc.ToString())) << c.name;
    EXPECT_TRUE(again.SelectSingleNode(std::string("r/") + c.name)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ElementNameTest,
    ::testing::Values(NameCase{"www.example.com", true}, NameCase{"a", true}, NameCase{"_x", true},
                      NameCase{"ads-1.example.net", true}, NameCase{"Allowed", true},
                      NameCase{"xml-ish", true}, NameCase{"caf\xC3\xA9.fr", true},
                      NameCase{"\xD0\xB4\xD0\xB0", true}, NameCase{"", false},
                      NameCase{"1abc", false}, NameCase{"192.168.0.1", false},
                      NameCase{"a b", false}, NameCase{" a", false}, NameCase{"a ", false},
                      NameCase{"-a", false}, NameCase{".a", false}, NameCase{"a:b", false},
                      NameCase{"a/b", false}, NameCase{"a<b", false}, NameCase{"a&b", false},
                      NameCase{"http://x", false}, NameCase{"\xC3", false},
                      NameCase{"a\xC3", false}, NameCase{"\xE2\x82\xAC", false}));

TEST_F(DefaultDocumentTest, CreatedElementIsOutsideTheTreeUntilAppended) {
    XmlNode list = Select("Palisar/sites/Banned");
    XmlNode entry = doc_.CreateElement("ads.example.net");
    ASSERT_TRUE(entry);
    // The holder that keeps the new element is not shown as its parent.
    EXPECT_FALSE(entry.Parent());
    EXPECT_FALSE(Select("Palisar/sites/Banned/ads.example.net"));
    // The append moves the element and does not copy it, so the handle returned equals the one
    // passed in and stays usable.
    EXPECT_EQ(doc_.AppendChild(list, entry), entry);
    EXPECT_EQ(Select("Palisar/sites/Banned/ads.example.net"), entry);
    EXPECT_EQ(entry.Parent(), list);
    ASSERT_TRUE(doc_.AppendChild(list, doc_.CreateElement("b.example.net")));
    EXPECT_EQ(ChildNames(list), (std::vector<std::string>{"ads.example.net", "b.example.net"}));
    EXPECT_NE(doc_.ToString().find("      <Banned>\n"
                                   "         <ads.example.net/>\n"
                                   "         <b.example.net/>\n"
                                   "      </Banned>\n"),
              std::string::npos);
}

TEST_F(DefaultDocumentTest, AppendMovesAnElementAndRefusesCycles) {
    XmlNode sites = Select("Palisar/sites");
    XmlNode allowed = Select("Palisar/sites/Allowed");
    XmlNode banned = Select("Palisar/sites/Banned");
    // The element already belongs to this parent, so appending it only changes the order.
    EXPECT_EQ(doc_.AppendChild(sites, allowed), allowed);  // moved to the end
    EXPECT_EQ(ChildNames(sites), (std::vector<std::string>{"Banned", "Allowed"}));

    // An element may not go below itself or below anything it contains: tried here with itself,
    // its parent and the root. Empty handles are refused on either side, and the leftover created
    // element does not show in the saved text.
    const std::string before = doc_.ToString();
    EXPECT_FALSE(doc_.AppendChild(allowed, allowed));
    EXPECT_FALSE(doc_.AppendChild(allowed, sites));
    EXPECT_FALSE(doc_.AppendChild(banned, doc_.DocumentElement()));
    EXPECT_FALSE(doc_.AppendChild(banned, XmlNode()));
    EXPECT_FALSE(doc_.AppendChild(XmlNode(), doc_.CreateElement("x")));
    EXPECT_EQ(doc_.ToString(), before);
}

TEST_F(DefaultDocumentTest, NodesOfAnotherDocumentAreRefused) {
    XmlDocument other;
    // Holds the same text as the fixture's document, so nothing but ownership can tell the nodes
    // apart.
    ASSERT_TRUE(other.LoadXml(kDefaultDocument));
    XmlNode foreign = other.CreateElement("x");
    XmlNode foreignList = other.SelectSingleNode("Palisar/sites/Allowed");
    XmlNode list = Select("Palisar/sites/Allowed");
    // Ownership is checked for parent and child alike, whichever of them is the foreign one.
    EXPECT_FALSE(doc_.AppendChild(list, foreign));
    EXPECT_FALSE(doc_.AppendChild(foreignList, doc_.CreateElement("y")));
    EXPECT_FALSE(doc_.RemoveChild(foreignList.Parent(), foreignList));
    EXPECT_FALSE(doc_.SetText(other.SelectSingleNode("Palisar/general/mode"), "1"));
    EXPECT_FALSE(doc_.FindChild(foreignList.Parent(), "Allowed"));
    // The refused write must not have reached the other document either.
    EXPECT_EQ(other.SelectSingleNode("Palisar/general/mode").Text(), "0");
}

TEST(XmlEditTest, RemoveChildRemovesOnlyThatChild) {
    XmlDocument doc;
    // The second a carries text, so the test can tell that the very node passed in went and not
    // just one of that name.
    ASSERT_TRUE(doc.LoadXml("<r><a/><b/><a>2</a><c/></r>"));
    XmlNode root = doc.DocumentElement();
    XmlNode firstA = doc.FindChild(root, "a");
    // Refused because the element's parent is the root and not b.
    EXPECT_FALSE(doc.RemoveChild(doc.SelectSingleNode("r/b"), firstA));  // not its child
    EXPECT_FALSE(doc.RemoveChild(root, XmlNode()));
    EXPECT_TRUE(doc.RemoveChild(root, firstA));
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "a", "c"}));
    // A lookup by name must now find the remaining a, not the freed one.
    EXPECT_EQ(doc.SelectSingleNode("r/a").Text(), "2");
}

TEST(XmlEditTest, ReplaceChildKeepsThePosition) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><a/><b><deep/></b><c/></r>"));
    XmlNode root = doc.DocumentElement();
    // Putting a new element in place of the old is how an entry gets another name here.
    XmlNode renamed = doc.CreateElement("B2");
    EXPECT_EQ(doc.ReplaceChild(root, renamed, doc.SelectSingleNode("r/b")), renamed);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "B2", "c"}));
    EXPECT_FALSE(doc.SelectSingleNode("r/b"));
    EXPECT_FALSE(doc.SelectSingleNode("r/b/deep"));

    // A sibling moved into another's place leaves its own place.
    XmlNode c = doc.SelectSingleNode("r/c");
    // The children are a, B2, c. Moving c to a's place and freeing a leaves c, B2, with no second
    // c at the end.
    EXPECT_EQ(doc.ReplaceChild(root, c, doc.SelectSingleNode("r/a")), c);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"c", "B2"}));

    // Replacing a node by itself changes nothing.
    EXPECT_EQ(doc.ReplaceChild(root, c, c), c);
    // Going through with the replacement would free the very node that is meant to stay.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"c", "B2"}));
}

TEST(XmlEditTest, FailedReplaceChangesNothing) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><a><x/></a><b/></r>"));
    XmlNode root = doc.DocumentElement();
    XmlNode a = doc.SelectSingleNode("r/a");
    XmlNode x = doc.SelectSingleNode("r/a/x");
    // Taken before the refused calls, two of which create an element that never gets a place and
    // so must not show.
    const std::string before = doc.ToString();
    EXPECT_FALSE(doc.ReplaceChild(root, doc.CreateElement("n"), x));  // x is not root's child
    EXPECT_FALSE(doc.ReplaceChild(a, root, x));                       // would make a cycle
    // The new child is the parent itself, the shortest possible cycle.
    EXPECT_FALSE(doc.ReplaceChild(a, a, x));
    EXPECT_FALSE(doc.ReplaceChild(root, XmlNode(), a));
    EXPECT_FALSE(doc.ReplaceChild(root, doc.CreateElement("n"), XmlNode()));
    EXPECT_EQ(doc.ToString(), before);
    // Compares handles and not just text: x must still be the same node in the same place.
    EXPECT_EQ(doc.SelectSingleNode("r/a/x"), x);
}

TEST(XmlEditTest, ReplaceByADescendantOfTheOldChild) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><a><x>keep</x></a><b/></r>"));
    XmlNode x = doc.SelectSingleNode("r/a/x");
    // The order inside the call matters: x is first moved out in front of a, and only then is a
    // freed with what is left below it. Freed first, a would take x along.
    EXPECT_EQ(doc.ReplaceChild(doc.DocumentElement(), x, doc.SelectSingleNode("r/a")), x);
    EXPECT_EQ(ChildNames(doc.DocumentElement()), (std::vector<std::string>{"x", "b"}));
    EXPECT_EQ(doc.SelectSingleNode("r/x").Text(), "keep");
}

TEST(XmlEditTest, UnusedCreatedElementsAreFreedWithTheDocument) {
    // Checked by the sanitizer build's leak detector.
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r/>"));
    // An element without a place can itself take children, so the load below has a small tree and
    // a single element to drop. The one created last is left to the document's destructor.
    XmlNode parent = doc.CreateElement("p");
    ASSERT_TRUE(doc.AppendChild(parent, doc.CreateElement("child")));
    doc.CreateElement("lonely");
    ASSERT_TRUE(doc.LoadXml("<s/>"));  // a load drops the created elements as well
    doc.CreateElement("again");
}

TEST(XmlEditTest, MovedFromDocumentFailsEverything) {
    XmlDocument a;
    ASSERT_TRUE(a.LoadXml(kDefaultDocument));
    // The move takes the whole content along and leaves a without any, which every call below must
    // notice and refuse.
    XmlDocument b(std::move(a));
    EXPECT_TRUE(b.SelectSingleNode("Palisar/general/mode"));
    // NOLINTBEGIN(bugprone-use-after-move): the moved-from state is what is tested
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(a.SelectSingleNode("Palisar"));
    // Loading does not bring a moved-from document back to life.
    EXPECT_FALSE(a.LoadXml("<a/>"));
    EXPECT_FALSE(a.CreateElement("a"));
    EXPECT_EQ(a.ToString(), "");
    // NOLINTEND(bugprone-use-after-move)
    XmlDocument c;
    c = std::move(b);
    // The content has now been moved twice, by construction and by assignment, and still reads the
    // same.
    EXPECT_EQ(c.SelectSingleNode("Palisar/general/mode").Text(), "0");
}

}  // namespace
}  // namespace platform
