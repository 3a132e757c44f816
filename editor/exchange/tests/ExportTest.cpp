/*
 * Exports a document's site lists as text, HTML and XML into a scratch folder and checks what is
 * on disk. The fixture gives each test a default document and its own folder. The fixed tests
 * compare bytes, or parsed nodes for XML; one parameterised test feeds each exported file to the
 * matching reader, and another makes exports fail and checks that the file already there is
 * unchanged. Exporters and readers are passed as pointers, so one test body serves all three
 * formats.
 */
#include "FolderFixture.h"

#include "config/ConfigDocument.h"
#include "exchange/SiteListReaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace quillet::exchange {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The page is exactly this header, one paragraph per site and the footer. Lines end in CRLF, so
// the comparison relies on Read leaving line ends as they are.
constexpr char kHeader[] = "<html>\r\n<head>\r\n<title>sitelist</title>\r\n</head>\r\n<body>\r\n";
constexpr char kFooter[] = "</body>\r\n</html>\r\n";

class ExportTest : public testsupport::FolderFixture {
protected:
    // The base must run first, as it sets folder_, which Path uses. A fatal failure in either step
    // makes GoogleTest skip the test body.
    void SetUp() override {
        FolderFixture::SetUp();
        ASSERT_TRUE(doc.LoadDefault());
    }
    config::ConfigDocument doc;
};

TEST_F(ExportTest, EmptyListsGiveTheBareFormats) {
    EXPECT_TRUE(doc.ExportText(config::kAllowedListPath, Path("a.txt")));
    EXPECT_EQ(Read(Path("a.txt")), "");
    EXPECT_TRUE(doc.ExportHtml(config::kAllowedListPath, Path("a.htm")));
    EXPECT_EQ(Read(Path("a.htm")), std::string(kHeader) + kFooter);
    EXPECT_TRUE(doc.ExportXml(config::kAllowedListPath, Path("a.xml")));
    platform::XmlDocument written;
    ASSERT_TRUE(written.Load(Path("a.xml")));
    EXPECT_EQ(written.DocumentElement().Name(), "domains");
    EXPECT_FALSE(written.DocumentElement().HasChildNodes());
}

TEST_F(ExportTest, TwoSitesByteForByte) {
    ASSERT_TRUE(doc.AddBanned("a.example"));
    ASSERT_TRUE(doc.AddBanned("B.example"));
    // This name goes into the other list, so its absence below shows that the path argument
    // selects what is exported.
    ASSERT_TRUE(doc.AddAllowed("not.exported"));
    EXPECT_TRUE(doc.ExportText(config::kBannedListPath, Path("b.txt")));
    EXPECT_EQ(Read(Path("b.txt")), "http://a.example\r\nhttp://B.example\r\n");
    EXPECT_TRUE(doc.ExportHtml(config::kBannedListPath, Path("b.htm")));
    EXPECT_EQ(Read(Path("b.htm")),
              std::string(kHeader) +
                  "<p><a href=\"http://a.example\">http://a.example</a></p>\r\n"
                  "<p><a href=\"http://B.example\">http://B.example</a></p>\r\n" +
                  kFooter);
    EXPECT_TRUE(doc.ExportXml(config::kBannedListPath, Path("b.xml")));
    platform::XmlDocument written;
    ASSERT_TRUE(written.Load(Path("b.xml")));
    std::vector<std::string> urls;
    for (auto domain = written.DocumentElement().FirstChild(); domain;
         domain = domain.NextSibling()) {
        EXPECT_EQ(domain.Name(), "domain");
        // Fatal, because the lines after it use this child.
        ASSERT_TRUE(domain.FirstChild());
        EXPECT_EQ(domain.FirstChild().Name(), "name");
        EXPECT_FALSE(domain.FirstChild().NextSibling());
        urls.push_back(domain.FirstChild().Text());
    }
    EXPECT_THAT(urls, ElementsAre("http://a.example", "http://B.example"));
}

TEST_F(ExportTest, LongNamesAreWrittenWhole) {
    // Longer than the 260-byte line the format was first written with.
    const std::string name = "a" + std::string(300, 'b') + ".example";
    ASSERT_TRUE(doc.AddAllowed(name));
    EXPECT_TRUE(doc.ExportText(config::kAllowedListPath, Path("l.txt")));
    EXPECT_EQ(Read(Path("l.txt")), "http://" + name + "\r\n");
    EXPECT_TRUE(doc.ExportHtml(config::kAllowedListPath, Path("l.htm")));
    EXPECT_EQ(Read(Path("l.htm")), std::string(kHeader) + "<p><a href=\"http://" + name +
                                       "\">http://" + name + "</a></p>\r\n" + kFooter);
}

struct RoundTripCase {
    const char* name;
    // The three exporters share this signature (list path, then file path), so one member pointer
    // type holds them. The call needs parentheses around doc.*exporter because a call binds
    // tighter than the .* operator.
    bool (config::ConfigDocument::*exporter)(std::string_view, const std::string&) const;
    bool (*reader)(const std::string&, ImportNameList&);
    // GoogleTest calls this to show the parameter in its messages; without it the struct would be
    // printed as raw bytes.
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

class RoundTripTest : public ExportTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, ExportedSitesImportIntoTheOtherList) {
    // Mixed case, a hyphen and a two-byte UTF-8 letter must come back unchanged and in this order,
    // so a reader that lower-cased or sorted the names would fail.
    const std::vector<std::string> sites = {"www.example.com", "Ads.Example.net", "x-y.example",
                                            "caf\xc3\xa9.example"};
    for (const std::string& site : sites) ASSERT_TRUE(doc.AddAllowed(site));
    const std::string path = Path("sites");
    ASSERT_TRUE((doc.*GetParam().exporter)(config::kAllowedListPath, path));
    ImportNameList names;
    EXPECT_TRUE(GetParam().reader(path, names));
    EXPECT_THAT(names.Names(), ElementsAre("www.example.com", "Ads.Example.net", "x-y.example",
                                           "caf\xc3\xa9.example"));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTripTest,
    ::testing::Values(RoundTripCase{"Xml", &config::ConfigDocument::ExportXml, &ReadXmlSiteList},
                      RoundTripCase{"Html", &config::ConfigDocument::ExportHtml, &ReadHtmlSiteList},
                      RoundTripCase{"Text", &config::ConfigDocument::ExportText,
                                    &ReadTextSiteList}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    bool (config::ConfigDocument::*exporter)(std::string_view, const std::string&) const;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ExportFailureTest : public ExportTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExportFailureTest, AFailedExportKeepsTheExistingFile) {
    const auto exporter = GetParam().exporter;
    ASSERT_TRUE(doc.AddAllowed("a.example"));
    const std::string good = Write("good", "the user's own file\n");

    // The target exists already, so an exporter that opened it before finding its list would show
    // up here as changed content.
    EXPECT_FALSE((doc.*exporter)("Palisar/sites/Missing", good)) << "no such list";
    EXPECT_EQ(Read(good), "the user's own file\n");
    EXPECT_THAT(Entries(), ElementsAre("good")) << "no temporary file left behind";

    config::ConfigDocument empty;  // no document at all
    EXPECT_FALSE((empty.*exporter)(config::kAllowedListPath, good));
    EXPECT_EQ(Read(good), "the user's own file\n");

    EXPECT_FALSE((doc.*exporter)(config::kAllowedListPath, Path("no/such/folder/x")));

    // A folder the user cannot write to: the temporary file cannot be made, so the file
    // there stays as it was. (Root may write anywhere; then the export succeeds.)
    ASSERT_EQ(::chmod(folder_.c_str(), 0500), 0);
    const bool written = (doc.*exporter)(config::kAllowedListPath, good);
    ::chmod(folder_.c_str(), 0700);
    if (!written) {
        EXPECT_EQ(Read(good), "the user's own file\n");
        EXPECT_THAT(Entries(), ElementsAre("good"));
    }

    // With write access back the same call succeeds, so the refusals above came from their
    // conditions. The new content sits under the old name with nothing beside it.
    EXPECT_TRUE((doc.*exporter)(config::kAllowedListPath, good));
    EXPECT_NE(Read(good), "the user's own file\n");
    EXPECT_THAT(Entries(), ElementsAre("good"));
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportFailureTest,
                         ::testing::Values(FailureCase{"Xml", &config::ConfigDocument::ExportXml},
                                           FailureCase{"Html", &config::ConfigDocument::ExportHtml},
                                           FailureCase{"Text",
                                                       &config::ConfigDocument::ExportText}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::exchange
