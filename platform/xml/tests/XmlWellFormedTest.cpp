// The parser builds trees from text it does not fully check (pugixml accepts text outside
// the root element, undefined entities, a second root and more); the service refuses all
// of that, reads what it accepts exactly as the system's engine did, and writes the same
// bytes.
#include "platform/XmlDocument.h"
#include "testsupport/ScratchFolder.h"

#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::kDeclaration;

// Each element holds the next, so the depth equals levels: Nested(2) gives "<a><a></a></a>". The
// tests below use it on both sides of the depth limit: 256 levels load, 257 are refused.
std::string Nested(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<a>";
    for (int i = 0; i < levels; ++i) text += "</a>";
    return text;
}

// The name becomes the test's suffix, so it must be unique within the suite and hold only letters
// and digits. Failures print it in place of the text, which can hold control characters or broken
// UTF-8.
struct RefusedCase {
    const char* name;
    std::string text;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class NotWellFormedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(NotWellFormedTest, IsRefusedAndTheOldContentStays) {
    XmlDocument doc;
    // The refused load needs something to destroy: on an empty document, a load that cleared the
    // tree before failing would go unnoticed.
    ASSERT_TRUE(doc.LoadXml("<previous>kept</previous>"));
    EXPECT_FALSE(doc.LoadXml(GetParam().text));
    EXPECT_EQ(doc.SelectSingleNode("previous").Text(), "kept");
}

// Some cases sit right beside accepted text: a line break may follow the root but the reference
// &#32; may not, and 257 levels are one too many. C3 alone lacks its second UTF-8 byte, while EF
// BF BE is well-formed UTF-8 for U+FFFE, a character XML forbids.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotWellFormedTest,
    ::testing::Values(
        RefusedCase{"TextAfterTheRoot", "<a/>garbage"}, RefusedCase{"TextBeforeTheRoot", "x<a/>"},
        RefusedCase{"ReferenceOutsideTheRoot", "<a/>&#32;"},
        RefusedCase{"CdataOutsideTheRoot", "<![CDATA[x]]><a/>"},
        RefusedCase{"TwoRoots", "<a/><b/>"}, RefusedCase{"OnlyAComment", "<!--c-->"},
        RefusedCase{"UndefinedEntity", "<a>&nbsp;</a>"},
        RefusedCase{"UndefinedEntityInAttribute", "<a x='&nbsp;'/>"},
        RefusedCase{"AmpersandAlone", "<a>fish & chips</a>"},
        RefusedCase{"ReferenceWithoutSemicolon", "<a>&amp</a>"},
        RefusedCase{"ReferenceToNul", "<a>&#0;</a>"},
        RefusedCase{"ReferenceToASurrogate", "<a>&#xD800;</a>"},
        RefusedCase{"ReferencePastUnicode", "<a>&#x110000;</a>"},
        RefusedCase{"UpperCaseHexMarker", "<a>&#X41;</a>"},
        RefusedCase{"CdataEndInText", "<a>]]></a>"},
        RefusedCase{"LessThanInAttribute", "<a x=\"<\"/>"},
        RefusedCase{"AttributeTwice", "<a x='1' x='2'/>"},
        RefusedCase{"DoubleHyphenInComment", "<a><!-- a -- b --></a>"},
        RefusedCase{"CommentEndingInHyphen", "<a><!--x---></a>"},
        RefusedCase{"DeclarationNotFirst", "<!--c--><?xml version=\"1.0\"?><a/>"},
        RefusedCase{"BlankBeforeTheDeclaration", "  <?xml version=\"1.0\"?><a/>"},
        RefusedCase{"UnsupportedVersion", "<?xml version=\"2.0\"?><a/>"},
        RefusedCase{"DeclarationWithoutVersion", "<?xml encoding=\"UTF-8\"?><a/>"},
        RefusedCase{"StandaloneMaybe", "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>"},
        RefusedCase{"UpperCaseDeclaration", "<?XML version='1.0'?><a/>"},
        RefusedCase{"ReservedInstructionName", "<a><?xml x?></a>"},
        RefusedCase{"NameWithATimesSign", "<a\xC3\x97/>"},
        RefusedCase{"NameStartingWithADigit", "<1a/>"},
        RefusedCase{"PrefixWithoutLocalName", "<a><p:/></a>"},
        RefusedCase{"RootPrefixWithoutLocalName", "<p: x='1'/>"},
        RefusedCase{"LocalNameWithoutPrefix", "<a><:b/></a>"},
        RefusedCase{"AttributePrefixWithoutLocalName", "<a p:='1'/>"},
        RefusedCase{"ControlCharacter", "<a>\x01</a>"}, RefusedCase{"NotUtf8", "<a>\xC3</a>"},
        RefusedCase{"NoncharacterFFFE", "<a>\xEF\xBF\xBE</a>"},
        RefusedCase{"MismatchedTag", "<a><b></a>"}, RefusedCase{"Unclosed", "<a>"},
        RefusedCase{"StrayLessThan", "<a/><"}, RefusedCase{"Deeper", Nested(257)}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeptCase {
    const char* name;
    const char* text;
    std::string saved;  // after the declaration line, unless it starts with "<?xml"
    friend void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }
};

class AcceptedTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(AcceptedTest, IsSavedAsTheSystemsEngineWroteIt) {
    const KeptCase& c = GetParam();
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(c.text));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // "<a/>\n" gets the usual declaration in front; the version 1.1 case brings its own and is
    // compared as it stands.
    const std::string expected = c.saved.rfind("<?xml", 0) == 0 ? c.saved : kDeclaration + c.saved;
    EXPECT_EQ(doc.ToString(), expected);
    XmlDocument again;
    // The saved text must itself load and save to the same bytes, so nothing drifts when a
    // document is saved again and again.
    ASSERT_TRUE(again.LoadXml(doc.ToString()));
    EXPECT_EQ(again.ToString(), expected);
}

// A literal tab or CR LF pair in an attribute becomes one blank, so "a\tb\r\nc" is saved as "a b
// c". A newline given as &#10; survives and must be written as a reference again, or the next load
// would make it a blank. &#13; stays escaped in text because a bare CR would be read back as a
// line feed.
INSTANTIATE_TEST_SUITE_P(
    Texts, AcceptedTest,
    ::testing::Values(
        KeptCase{
            "CommentsAndInstructionsStay",
            "<?xml version=\"1.0\"?>\n<!-- top -->\n<a><!--c--><b/><?pi data?></a>\n<!--end-->",
            "<!-- top -->\n<a>\n   <!--c-->\n   <b/>\n   <?pi data?>\n</a>\n<!--end-->\n"},
        KeptCase{"VersionAndStandaloneStay", "<?xml version='1.1' standalone='yes'?><a/>",
                 "<?xml version=\"1.1\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a/>\n"},
        KeptCase{"AttributesAreNormalisedAndEscaped",
                 "<a x=\"1&#10;2\" y='a\tb\r\nc' z='&lt;&quot;&amp;'/>",
                 "<a x=\"1&#10;2\" y=\"a b c\" z=\"&lt;&quot;&amp;\"/>\n"},
        KeptCase{"AdjacentCdataSectionsAreOne", "<a><![CDATA[x<y]]><![CDATA[z]]></a>",
                 "<a><![CDATA[x<yz]]></a>\n"},
        // Saved without the blank, the two would load again as one section "xy".
        KeptCase{"BlankBetweenCdataSectionsBesideElementsStays",
                 "<a><b/><![CDATA[x]]> <![CDATA[y]]></a>",
                 "<a><b/><![CDATA[x]]> <![CDATA[y]]></a>\n"},
        KeptCase{"TextSwitchesLayoutOffInside", "<a><b>t<c/>u</b><d/></a>",
                 "<a>\n   <b>t<c/>u</b>\n   <d/>\n</a>\n"},
        KeptCase{"ReferencesAreReplacedAndCrStaysEscaped", "<a>\xC3\xA9&#x20AC;&#13;</a>",
                 "<a>\xC3\xA9\xE2\x82\xAC&#13;</a>\n"},
        KeptCase{"ByteOrderMark", "\xEF\xBB\xBF<a/>", "<a/>\n"},
        KeptCase{"FifthEditionNames", "<\xE2\x82\xAC\xC3\xA9/>", "<\xE2\x82\xAC\xC3\xA9/>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Indentation grows by three blanks a level, so it reaches 60 at the twenty-first level and stays
// there; without the cap the innermost element would stand behind 765. Only that element is empty,
// so only it is saved as "<a/>".
TEST(XmlDepthTest, TwoHundredFiftySixLevelsLoadAndIndentAtMostSixtyBlanks) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(Nested(256)));
    const std::string saved = doc.ToString();
    EXPECT_NE(saved.find(std::string(60, ' ') + "<a/>"), std::string::npos);
    EXPECT_EQ(saved.find(std::string(61, ' ')), std::string::npos);
}

// A file names its encoding by a byte order mark or its declaration.
struct EncodingCase {
    const char* name;
    // Held as std::string because the UTF-16 cases contain zero bytes, where a C string would end.
    std::string bytes;
    const char* text;  // of the root element; nullptr: refused
    friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

// Correct for ASCII alone: each character becomes a 16-bit unit by gaining a zero byte, so "<"
// (3C) turns into 00 3C in big-endian order and 3C 00 otherwise.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return out;
}

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, FilesAreReadInTheEncodingTheyName) {
    const EncodingCase& c = GetParam();
    const testsupport::ScratchFolder scratch("palisar-enc");
    ASSERT_TRUE(scratch.Ok());
    const std::string file = scratch.WriteFile("doc.xml", c.bytes);
    XmlDocument doc;
    const bool loaded = static_cast<bool>(doc.Load(file));
    // Checks both directions at once, and ends the test before a null text could be compared.
    ASSERT_EQ(loaded, c.text != nullptr);
    if (c.text != nullptr) {
        EXPECT_EQ(doc.DocumentElement().Text(), c.text);
    }
}

// In the two UTF-16 cases the byte order mark alone names the encoding. Byte 80 is the euro sign
// in windows-1252 and arrives as E2 82 AC. A UTF-16 label that can be read byte by byte cannot be
// true, so that text is taken as UTF-8. US-ASCII ends at 7F, so C3 gets the file refused.
INSTANTIATE_TEST_SUITE_P(
    Files, EncodingTest,
    ::testing::Values(
        EncodingCase{"Utf8WithoutDeclaration", "<r>caf\xC3\xA9</r>", "caf\xC3\xA9"},
        EncodingCase{"Utf16LittleEndian", Utf16("<?xml version=\"1.0\"?><r>x</r>", false), "x"},
        EncodingCase{"Utf16BigEndian", Utf16("<r>y</r>", true), "y"},
        EncodingCase{"Windows1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x80</r>",
                     "\xE2\x82\xAC"},
        EncodingCase{"Utf16LabelOnEightBitText",
                     "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>caf\xC3\xA9</r>",
                     "caf\xC3\xA9"},
        EncodingCase{"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"x-nothing\"?><r/>",
                     nullptr},
        EncodingCase{"NotValidInTheNamedEncoding",
                     "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>\xC3\xA9</r>", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
