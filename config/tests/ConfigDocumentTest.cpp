/*
 * Checks how ConfigDocument loads, validates, reads, changes and saves a settings document. Most
 * inputs are the default text with one piece swapped by Replace, written to the fixture's scratch
 * folder and loaded from there, so a case differs from a valid document in a known spot. Tables of
 * cases cover validity, typed reading and display names. The other tests follow the state a
 * document carries besides its content, its location and its modified mark, through successful and
 * failed calls. What a save wrote is mostly read back through a second ConfigDocument, so the
 * check goes by way of the file.
 */
#include "testsupport/SettingsFixture.h"

#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "config/DefaultDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using config::ConfigDocument;

namespace {

// Changes the first occurrence only, so a search text found more than once must be made longer to
// hit a later one: "<mode>0</mode>" alone means the mode under general. A text that is not found
// fails the test but still returns the input unchanged, as ASSERT cannot be used in a function
// that returns a value.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string DefaultText() { return std::string(config::DefaultDocumentText()); }

class ConfigDocumentTest : public testsupport::SettingsFixture {};

// A default document counts as modified from the start and has no location, because it has not
// been saved anywhere yet.
TEST_F(ConfigDocumentTest, DefaultDocumentReadsItsDefaults) {
    ConfigDocument doc;
    EXPECT_EQ(doc.Modified(), 0);
    ASSERT_TRUE(doc.LoadDefault());
    EXPECT_EQ(doc.Modified(), 1);
    EXPECT_TRUE(doc.Location().empty());
    EXPECT_TRUE(doc.Validate());

    // The default text holds 0 here, so this also ties VisualMode to 0, as the schedule loop below
    // does for EnableAlways.
    EXPECT_EQ(doc.GetInt("Palisar/general/mode"), config::VisualMode);
    EXPECT_TRUE(doc.GetBool("Palisar/general/enable"));
    EXPECT_TRUE(doc.GetBool("Palisar/general/banners"));
    EXPECT_TRUE(doc.GetBool("Palisar/general/popup"));
    EXPECT_TRUE(doc.GetBool("Palisar/general/disbanned"));
    EXPECT_FALSE(doc.GetBool("Palisar/general/password/enable"));
    // The starting value shows that GetText really writes: an element that is present but empty
    // gives true and an empty string, while a missing one gives false and leaves the string alone.
    std::string password = "untouched";
    EXPECT_TRUE(doc.GetText("Palisar/general/password/text", password));
    EXPECT_EQ(password, "");
    for (const char* schedule : {"ie", "self"}) {
        const std::string base = std::string("Palisar/schedule/") + schedule;
        EXPECT_EQ(doc.GetInt(base + "/mode"), config::EnableAlways);
        for (const char* field : {"from/Hour", "from/Min", "to/Hour", "to/Min"}) {
            EXPECT_EQ(doc.GetInt(base + "/interval/" + field), 0) << base << field;
        }
    }
    for (const char* list : {config::kAllowedListPath, config::kBannedListPath}) {
        const auto node = doc.Document().SelectSingleNode(list);
        // Both lists must exist even when they hold no sites. Stopping here keeps the next line
        // from asking a node that was not found.
        ASSERT_TRUE(node);
        EXPECT_FALSE(node.HasChildNodes());
    }
}

struct ValidityCase {
    const char* name;
    std::string text;
    bool valid;
    // Prints the name alone, so a failure message does not carry a whole document.
    friend void PrintTo(const ValidityCase& c, std::ostream* os) { *os << c.name; }
};

class ValidityTest : public ConfigDocumentTest,
                     public ::testing::WithParamInterface<ValidityCase> {};

TEST_P(ValidityTest, LoadAcceptsOnlyDocumentsWithEveryRequiredElement) {
    const auto& c = GetParam();
    const std::string path = WriteFile("doc.xml", c.text);
    ConfigDocument doc;
    // The cast is needed because EXPECT_EQ compares the two values as they are and does not turn a
    // Result into a bool by itself.
    EXPECT_EQ(static_cast<bool>(doc.Load(path)), c.valid);
    // The document is new in each case, so after a refused load its location must still be empty.
    EXPECT_EQ(doc.Location(), c.valid ? path : "");
}

// Drops blanks and line breaks between tags, which puts the whole document on one line. Blanks
// inside a tag would be kept, since they separate its parts; the default text has none there.
std::string WithoutWhitespace() {
    std::string out;
    bool inTag = false;
    for (char ch : DefaultText()) {
        if (ch == '<') inTag = true;
        if (ch == '>') inTag = false;
        if (!inTag && (ch == ' ' || ch == '\n')) continue;
        out += ch;
    }
    return out;
}

// Turns each blank into one tab, so three blanks of indentation become three tabs; line breaks
// stay.
std::string WithTabs() {
    std::string out;
    for (char ch : DefaultText()) out += ch == ' ' ? std::string("\t") : std::string(1, ch);
    return out;
}

// The rows draw the line between required and optional. Element names count by letter case, and
// the mode under self must be there; the password text and the enable flag under general may be
// absent. Values are not checked, so mode 7 loads. NoSelfMode searches for the self tag together
// with the line break and nine blanks after it, because the mode element alone would match the one
// under general first.
INSTANTIATE_TEST_SUITE_P(
    Documents, ValidityTest,
    ::testing::Values(
        ValidityCase{"Default", DefaultText(), true}, ValidityCase{"Tabs", WithTabs(), true},
        ValidityCase{"NoWhitespace", WithoutWhitespace(), true},
        ValidityCase{"CrLf", Replace(DefaultText(), "\n", "\r\n"), true},
        ValidityCase{"LowerCaseAllowed", Replace(DefaultText(), "<Allowed/>", "<allowed/>"), false},
        ValidityCase{"NoSelfMode",
                     Replace(DefaultText(), "<self>\n         <mode>0</mode>", "<self>"), false},
        ValidityCase{"NoPasswordTextIsValid", Replace(DefaultText(), "<text/>", ""), true},
        ValidityCase{"NoEnableIsValid", Replace(DefaultText(), "<enable>1</enable>", ""), true},
        ValidityCase{"ModeSevenIsValid", Replace(DefaultText(), "<mode>0</mode>", "<mode>7</mode>"),
                     true},
        ValidityCase{"ExtraElements",
                     Replace(DefaultText(), "<general>", "<general><extra>x</extra>"), true},
        // A path is matched as a whole: an extra element before the real one hides nothing.
        ValidityCase{"ExtraEmptyGeneralFirst",
                     Replace(DefaultText(), "<Palisar>\n", "<Palisar>\n<general/>\n"), true},
        ValidityCase{"ExtraSitesFirst",
                     Replace(DefaultText(), "<Palisar>\n", "<Palisar>\n<sites><x/></sites>\n"),
                     true},
        ValidityCase{"OtherRoot", "<Other><general/></Other>", false},
        ValidityCase{"NotWellFormed", Replace(DefaultText(), "</Palisar>", ""), false},
        ValidityCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every failed load says why, naming the location first.
TEST_F(ConfigDocumentTest, FailedLoadsSayWhy) {
    const std::string noSelfMode = WriteFile(
        "noself.xml", Replace(DefaultText(), "<self>\n         <mode>0</mode>", "<self>"));
    const std::string lowerAllowed =
        WriteFile("lower.xml", Replace(DefaultText(), "<Allowed/>", "<allowed/>"));
    const std::string broken = WriteFile("broken.xml", Replace(DefaultText(), "</general>", ""));
    const std::string missing = File("missing.xml").string();
    // The slash plus 259 letters makes 260 characters, one over the limit that the message names.
    const std::string tooLong = "/" + std::string(config::kMaxLocationChars, 'x');
    const struct {
        std::string location;
        std::string says;
    } failures[] = {
        {noSelfMode, noSelfMode + ": missing element Palisar/schedule/self/mode"},
        {lowerAllowed, lowerAllowed + ": missing element Palisar/sites/Allowed"},
        {broken, broken + ": line 45, column 3: mismatched tag </Palisar>"},
        {missing, missing + ": No such file or directory"},
        {tooLong, "the location is longer than 259 characters"},
    };
    ConfigDocument doc;
    for (const auto& failure : failures) {
        const platform::Result<void> loaded = doc.Load(failure.location);
        // Stops the test on an unexpected success, because error() has a meaning only for a failed
        // result.
        ASSERT_FALSE(loaded) << failure.location;
        EXPECT_EQ(loaded.error().Message(), failure.says);
    }
    ConfigDocument valid;
    ASSERT_TRUE(valid.LoadDefault());
    // Changing a value does not touch validity, which depends on which elements exist.
    ASSERT_TRUE(valid.SetText("Palisar/general/password/text", "x"));
    EXPECT_TRUE(valid.Validate());
    // A document that was never loaded has no elements at all, so the error names the first one
    // that Validate looks for.
    ConfigDocument empty;
    ASSERT_FALSE(empty.Validate());
    EXPECT_EQ(empty.Validate().error().Message(), "missing element Palisar/general/mode");
}

// Having no location stored and having one that leads nowhere are different failures with
// different messages. The order matters: the first call must run before StoreLocation.
TEST_F(ConfigDocumentTest, LoadConfiguredSaysWhenNoDocumentIsConfigured) {
    ConfigDocument doc;
    const platform::Result<void> loaded = doc.LoadConfigured();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().Message(), "no settings document is configured");
    StoreLocation(File("absent.xml").string());
    const platform::Result<void> again = doc.LoadConfigured();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().Message(), File("absent.xml").string() + ": No such file or directory");
}

TEST_F(ConfigDocumentTest, FailedLoadKeepsContentLocationAndModified) {
    // Mode 1 differs from the default 0, so the last check can tell kept content from content that
    // was reset or replaced.
    const std::string good =
        WriteFile("good.xml", Replace(DefaultText(), "<mode>0</mode>", "<mode>1</mode>"));
    const std::string bad =
        WriteFile("bad.xml", Replace(DefaultText(), "<self>\n         <mode>0</mode>", "<self>"));
    ConfigDocument doc;
    ASSERT_TRUE(doc.Load(good));
    // Loading does not leave this at 1 by itself here, so the mark is set by hand to show that a
    // failed load does not clear it.
    doc.SetModified(1);
    // Well-formed but incomplete: the new text has to be checked before it takes the place of the
    // old. The next call fails earlier, as there is no file to read.
    EXPECT_FALSE(doc.Load(bad));
    EXPECT_FALSE(doc.Load(File("missing.xml").string()));
    EXPECT_EQ(doc.Location(), good);
    EXPECT_EQ(doc.Modified(), 1);
    EXPECT_EQ(doc.GetInt("Palisar/general/mode"), 1);
}

TEST_F(ConfigDocumentTest, LocationLongerThanItsLimitIsRefused) {
    // The long folder name takes up most of the length, which keeps the file name itself within
    // what a file system accepts.
    const std::string dir = File(std::string(200, 'd')).string();
    std::filesystem::create_directories(dir);
    std::string path = dir + "/";
    // Fills the path up to exactly the limit. With 230 characters so far, 259 - 230 - 4 gives 25
    // letters, and ".xml" brings the total to 259.
    path += std::string(config::kMaxLocationChars - path.size() - 4, 'f') + ".xml";
    ASSERT_EQ(path.size(), config::kMaxLocationChars);
    std::ofstream(path) << DefaultText();
    ConfigDocument doc;
    EXPECT_TRUE(doc.Load(path));
    // Swapping ".xml" for "g.xml" adds one character. The file exists and holds a valid document,
    // so its length is the only ground for refusing it.
    const std::string longer = path.substr(0, path.size() - 4) + "g.xml";
    std::ofstream(longer) << DefaultText();
    EXPECT_FALSE(doc.Load(longer));
    EXPECT_EQ(doc.Location(), path);
}

// One stored text with the results of reading it both as a bool and as an integer.
struct TypedCase {
    const char* name;
    const char* text;
    bool asBool;
    std::int32_t asInt;
    friend void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }
};

class TypedReadingTest : public ConfigDocumentTest,
                         public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedReadingTest, ValuesConvertLikeTheVariantConversion) {
    const auto& c = GetParam();
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    // Goes through an element that the default document already has, because SetText does not
    // create one.
    ASSERT_TRUE(doc.SetText("Palisar/general/banners", c.text));
    EXPECT_EQ(doc.GetBool("Palisar/general/banners"), c.asBool);
    EXPECT_EQ(doc.GetInt("Palisar/general/banners"), c.asInt);
}

// Any number other than 0 is true, -1 included. The words true and false are known to the bool
// reading in any letter case, but as integers they give 0, so "True" reads as true and 0. Text
// that is neither a number nor such a word reads as false and 0, as does empty text.
INSTANTIATE_TEST_SUITE_P(
    Values, TypedReadingTest,
    ::testing::Values(TypedCase{"Zero", "0", false, 0}, TypedCase{"One", "1", true, 1},
                      TypedCase{"Two", "2", true, 2}, TypedCase{"MinusOne", "-1", true, -1},
                      TypedCase{"Seven", "7", true, 7}, TypedCase{"Abc", "abc", false, 0},
                      TypedCase{"Empty", "", false, 0}, TypedCase{"TrueWord", "True", true, 0},
                      TypedCase{"FalseWord", "fAlSe", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigDocumentTest, SettersWriteTextFormsAndNeverCreateElements) {
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    // LoadDefault has set the mark to 1; from 0 it shows whether a setter touches it.
    doc.SetModified(0);
    EXPECT_TRUE(doc.SetBool("Palisar/general/popup", false));
    // A negative hour goes in and comes out unchanged: neither SetInt nor GetInt applies a range.
    EXPECT_TRUE(doc.SetInt("Palisar/schedule/ie/interval/from/Hour", -22));
    EXPECT_TRUE(doc.SetText("Palisar/general/password/text", "sécret <&>"));
    EXPECT_EQ(doc.Document().SelectSingleNode("Palisar/general/popup").Text(), "0");
    EXPECT_TRUE(doc.SetBool("Palisar/general/popup", true));
    EXPECT_EQ(doc.Document().SelectSingleNode("Palisar/general/popup").Text(), "1");
    EXPECT_EQ(doc.GetInt("Palisar/schedule/ie/interval/from/Hour"), -22);
    EXPECT_EQ(doc.Modified(), 0) << "only the editor's frame marks the document modified";

    // Setting a missing element fails and adds nothing. Reading one gives false or 0, the same as
    // a stored 0, so callers that must tell the two apart need GetText, whose result says whether
    // the element was found.
    EXPECT_FALSE(doc.SetInt("Palisar/general/nothing", 1));
    EXPECT_FALSE(doc.Document().SelectSingleNode("Palisar/general/nothing"));
    EXPECT_FALSE(doc.GetBool("Palisar/general/nothing"));
    EXPECT_EQ(doc.GetInt("Palisar/general/nothing"), 0);
}

// The path has to be tried on each password element in turn. Taking the first match at every step
// would stop at the empty one, find no enable below it and report false.
TEST_F(ConfigDocumentTest, ValuesAreReadFromTheElementThatMatchesTheWholePath) {
    // An extra empty <password/> before the real one must not hide the start password.
    const std::string text =
        Replace(Replace(DefaultText(), "<password>", "<password/>\n<password>"),
                "<enable>0</enable>", "<enable>1</enable>");
    const std::string path = WriteFile("doc.xml", text);
    ConfigDocument doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_TRUE(doc.GetBool("Palisar/general/password/enable"));
    // The write must land in the same element that the read finds, or the word would not come
    // back.
    EXPECT_TRUE(doc.SetText("Palisar/general/password/text", "word"));
    std::string stored;
    ASSERT_TRUE(doc.GetText("Palisar/general/password/text", stored));
    EXPECT_EQ(stored, "word");
}

TEST_F(ConfigDocumentTest, DocumentWithoutPasswordTextReadsEmptyAndCannotBeSet) {
    const std::string path = WriteFile("doc.xml", Replace(DefaultText(), "<text/>", ""));
    ConfigDocument doc;
    ASSERT_TRUE(doc.Load(path));
    // A missing element leaves the caller's string as it was, so the value given beforehand serves
    // as the default.
    std::string text = "kept";
    EXPECT_FALSE(doc.GetText("Palisar/general/password/text", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(doc.SetText("Palisar/general/password/text", "x"));
}

TEST_F(ConfigDocumentTest, SaveWritesBackExtraElementsAndNonAsciiText) {
    // The general tag is replaced by itself plus an extra element that the program does not know,
    // which must survive loading and saving.
    const std::string source = WriteFile(
        "in.xml", Replace(DefaultText(), "<general>", "<general><extra>kept ünïcødé</extra>"));
    ConfigDocument doc;
    ASSERT_TRUE(doc.Load(source));
    ASSERT_TRUE(doc.SetText("Palisar/general/password/text", "Grüße, 日本"));
    ASSERT_TRUE(doc.AddBanned("ads.exämple.net"));
    // Set by hand so that the 0 after saving can only come from Save.
    doc.SetModified(1);
    const std::string target = File("out.xml").string();
    ASSERT_TRUE(doc.Save(target));
    EXPECT_EQ(doc.Modified(), 0);
    EXPECT_EQ(doc.Location(), source) << "Save does not change the location";

    ConfigDocument again;
    ASSERT_TRUE(again.Load(target));
    std::string text;
    ASSERT_TRUE(again.GetText("Palisar/general/extra", text));
    EXPECT_EQ(text, "kept ünïcødé");
    ASSERT_TRUE(again.GetText("Palisar/general/password/text", text));
    EXPECT_EQ(text, "Grüße, 日本");
    // A site is stored as an element named after it, so it can be looked up by path, non-ASCII
    // letters included.
    EXPECT_TRUE(again.Document().SelectSingleNode("Palisar/sites/Banned/ads.exämple.net"));
}

// The document starts out modified and without a location, and both must still hold after each
// kind of refusal: a missing folder, a web address and a location that is too long.
TEST_F(ConfigDocumentTest, FailedSaveChangesNothing) {
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    const std::string nowhere = File("no/such/folder/out.xml").string();
    const platform::Result<void> saved = doc.Save(nowhere);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Message(),
              nowhere + ": the folder " + File("no/such/folder").string() + " does not exist");
    // SaveAndNotify reports the same failure as Save, and must not take over the location when
    // nothing was written.
    EXPECT_FALSE(doc.SaveAndNotify(nowhere));
    const platform::Result<void> toUrl = doc.Save("http://127.0.0.1:1/out.xml");
    ASSERT_FALSE(toUrl);
    EXPECT_EQ(toUrl.error().Message(), "http://127.0.0.1:1/out.xml: only local files can be saved");
    EXPECT_FALSE(doc.SaveAndNotify("/" + std::string(config::kMaxLocationChars, 'x')));
    EXPECT_EQ(doc.Modified(), 1);
    EXPECT_TRUE(doc.Location().empty());
}

// A NUL would end the path where the kernel reads it: "…/a.xml\0/elsewhere.xml" would
// write a.xml and report success.
TEST_F(ConfigDocumentTest, PathsHoldingANulAreRefused) {
    // The NUL is added as a string of length 1, because a literal "\0" would be read as ending
    // right there and add nothing.
    const std::string withNul = File("a.xml").string() + std::string(1, '\0') + "/elsewhere.xml";
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    for (const std::string& path : {withNul, "file://" + withNul}) {
        const platform::Result<void> saved = doc.Save(path);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().Message(), "the path holds a NUL byte");
        EXPECT_FALSE(doc.SaveAndNotify(path));
    }
    // The path cut at the NUL would name this file, so its absence shows that nothing was written
    // there.
    EXPECT_FALSE(std::filesystem::exists(File("a.xml")));
    EXPECT_TRUE(doc.Location().empty());

    // Now a valid document does exist under the shortened name. A load that stopped at the NUL
    // would succeed, so the refusals below cannot come from a missing file.
    const std::string saved = File("a.xml").string();
    ASSERT_TRUE(doc.Save(saved));
    ConfigDocument other;
    for (const std::string& location : {saved + std::string(1, '\0') + "x", "file://" + withNul}) {
        const platform::Result<void> loaded = other.Load(location);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().Message().find("NUL byte"), std::string::npos)
            << loaded.error().Message();
    }
    EXPECT_TRUE(other.Location().empty());
}

TEST_F(ConfigDocumentTest, SaveToFileUrlWritesThatFile) {
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    // The path starts with a slash, so the URL has three in a row and an empty host.
    ASSERT_TRUE(doc.Save("file://" + File("url.xml").string()));
    ConfigDocument again;
    EXPECT_TRUE(again.Load(File("url.xml").string()));
}

// Letter case counts in local paths: this file system tells "doc.xml" and "DOC.XML" apart,
// so a save to DOC.XML writes another file, and `location` must name it. (The system was
// designed on a file system that ignores letter case, where keeping the old spelling named
// the same file.) In URLs only the scheme and the host ignore letter case.
TEST_F(ConfigDocumentTest, SaveAndNotifyTakesEveryPathThatNamesAnotherFile) {
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    const std::string lower = File("doc.xml").string();
    ASSERT_TRUE(doc.SaveAndNotify(lower));
    EXPECT_EQ(doc.Location(), lower);

    const std::string upper = File("DOC.XML").string();
    ASSERT_TRUE(doc.SaveAndNotify(upper));
    EXPECT_EQ(doc.Location(), upper) << "a case-only difference names another file here";
    EXPECT_TRUE(std::filesystem::exists(upper));
    EXPECT_TRUE(std::filesystem::exists(lower));

    const std::string url = "file://localhost" + lower;
    ASSERT_TRUE(doc.SaveAndNotify(url));
    // The URL leads to the file with the lower-case name, yet it is a different spelling from the
    // location held so far, so the location follows it.
    EXPECT_EQ(doc.Location(), url);
    // Only scheme and host differ from the location held, so the earlier spelling stays. In the
    // next save the path differs in case, and the location changes.
    ASSERT_TRUE(doc.SaveAndNotify("FILE://LocalHost" + lower));
    EXPECT_EQ(doc.Location(), url) << "scheme and host ignore letter case";
    ASSERT_TRUE(doc.SaveAndNotify("file://localhost" + upper));
    EXPECT_EQ(doc.Location(), "file://localhost" + upper);
}

struct DisplayCase {
    const char* name;
    const char* path;  // saved relative to the scratch folder
    const char* expected;
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

class DisplayNameTest : public ConfigDocumentTest,
                        public ::testing::WithParamInterface<DisplayCase> {
protected:
    // Makes the scratch folder the current one, so the relative paths in the table are written
    // there. The base part runs first, and `dir` has to exist because saving does not create
    // folders.
    void SetUp() override {
        ConfigDocumentTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(user_.Path());
        std::filesystem::create_directories("dir");
    }
    // Undoes SetUp in reverse order. The current folder belongs to the whole process, so later
    // tests would inherit it if it were not put back.
    void TearDown() override {
        std::filesystem::current_path(previous_);
        ConfigDocumentTest::TearDown();
    }
    std::filesystem::path previous_;
};

TEST_P(DisplayNameTest, TakesTheTextAfterTheLastSeparator) {
    const auto& c = GetParam();
    ConfigDocument doc;
    // There is no name to show before a location is set; the caller gets nullopt and not an empty
    // string.
    EXPECT_EQ(doc.DisplayName(), std::nullopt) << "untitled";
    ASSERT_TRUE(doc.LoadDefault());
    // SaveAndNotify is what gives the document its location, from which DisplayName then takes the
    // name.
    ASSERT_TRUE(doc.SaveAndNotify(c.path));
    EXPECT_EQ(doc.DisplayName(), std::optional<std::string>(c.expected));
}

// The backslash counts as a separator for display although this file system does not treat it as
// one: the third row saves a single file whose name contains the backslash, and shows only
// doc.xml.
INSTANTIATE_TEST_SUITE_P(Locations, DisplayNameTest,
                         ::testing::Values(DisplayCase{"NoSeparator", "doc.xml", "doc.xml"},
                                           DisplayCase{"Folder", "dir/doc.xml", "doc.xml"},
                                           DisplayCase{"Backslash", "dir\\doc.xml", "doc.xml"},
                                           DisplayCase{"DotSlash", "./doc.xml", "doc.xml"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
