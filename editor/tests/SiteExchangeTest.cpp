// Import Sites and Export Sites in the real frame: the dialogs' filters in their order, the
// three formats round trip, the text file's line ends and the host-name rule, HTML and XML
// special cases, bad input, the modified mark even when nothing new came in, the wait
// cursor, and exports that fail without destroying the file that was there.
#include <signal.h>
#include <sys/resource.h>

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <random>

#include "SiteListFixture.h"
#include "editor/EditorResources.h"
#include "editor/SiteListModel.h"
#include "platform/qt/FileDialog.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The filters' places in the two dialogs.
constexpr int kExportXml = 0, kExportHtml = 1, kExportText = 2;
// The numbers are zero-based positions in the filter list of each dialog, and the first two swap
// between them: XML is 0 for export but 1 for import. They must follow the order the first test
// checks, since an answer carrying the wrong number selects another format.
constexpr int kImportHtml = 0, kImportXml = 1, kImportText = 2;

// Both helpers queue the dialog's answer before sending the command, because the command asks for
// it while it runs. An answer set afterwards would come too late.
class SiteExchangeTest : public SiteListFixture {
protected:
    void Import(const std::string& path, int filter) {
        platform::qt::SetNextFileDialogAnswer(QString::fromStdString(path), filter);
        Frame().OnCommand(ID_SITES_IMPORT);
        Settle();
    }
    void Export(const std::string& path, int filter) {
        platform::qt::SetNextFileDialogAnswer(QString::fromStdString(path), filter);
        Frame().OnCommand(ID_SITES_EXPORT);
        Settle();
    }
};

TEST_F(SiteExchangeTest, TheDialogsOfferTheFormatsInTheirOrder) {
    StartWithSites({"a.example"}, {});
    Show(CATEGORY_ALLOWED);
    // An empty answer stands for a cancelled dialog. One is queued per command, so neither command
    // has a path to work with.
    platform::qt::SetNextFileDialogAnswer(std::nullopt);
    Frame().OnCommand(ID_SITES_EXPORT);
    platform::qt::SetNextFileDialogAnswer(std::nullopt);
    Frame().OnCommand(ID_SITES_IMPORT);
    // The dialogs are recorded in the order they were opened, so entry 0 is the export and entry 1
    // the import.
    const std::vector<platform::qt::FileDialogOptions> dialogs =
        platform::qt::RecordedFileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_THAT(dialogs[0].filters,
                ElementsAre("XML Files (*.xml)", "HTML Document(*.htm;*.html;*.shtml;*.shtm)",
                            "Text Files(*.txt)"));
    EXPECT_EQ(dialogs[0].defaultExtension, "xml");
    EXPECT_TRUE(dialogs[0].promptOverwrite);
    EXPECT_THAT(dialogs[1].filters, ElementsAre("HTML Document(*.htm;*.html;*.shtml;*.shtm)",
                                                "XML Files (*.xml)", "Text Files(*.txt)"));
    EXPECT_EQ(dialogs[1].defaultExtension, "htm");
    EXPECT_TRUE(dialogs[1].mustExist);
    // Cancelled: nothing written, nothing changed.
    EXPECT_THAT(ViewNames(), ElementsAre("a.example"));
    Settle();
    EXPECT_FALSE(Modified());
    // Without a list shown, neither command opens a dialog.
    Select(CATEGORY_GENERAL);
    // No answer is queued here because no dialog is expected; the count staying at the two from
    // above is the proof.
    Frame().OnCommand(ID_SITES_EXPORT);
    Frame().OnCommand(ID_SITES_IMPORT);
    EXPECT_EQ(platform::qt::RecordedFileDialogs().size(), 2u);
}

// One format needs two filter numbers because its place differs between the dialogs; the XML case
// holds 0 for export and 1 for import.
struct RoundTripCase {
    const char* name;
    int exportFilter;
    int importFilter;
    const char* extension;
};
// GoogleTest finds this overload through the type's namespace and uses it to print the parameter,
// so a failure shows the case name instead of raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes through WithParamInterface rather than TestWithParam, as the fixture already
// derives from the GoogleTest base class and must not get a second one.
class RoundTripTest : public SiteExchangeTest,
                      public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, TheAllowedListExportedImportsIntoTheBannedList) {
    const RoundTripCase& c = GetParam();
    // The banned list starts with a spelling of b that differs from the allowed one only in case,
    // so the import meets a name that is the same to the view but new to the document.
    StartWithSites({"a.example", "B.example", "c.example"}, {"b.EXAMPLE"});
    Show(CATEGORY_ALLOWED);
    const std::string path = File(std::string("sites.") + c.extension);
    Export(path, c.exportFilter);
    ASSERT_TRUE(std::filesystem::exists(path));
    Settle();
    EXPECT_FALSE(Modified()) << "an export changes nothing";
    Show(CATEGORY_BANNED);
    Import(path, c.importFilter);
    // In file order; the view already shows b in other letter case.
    EXPECT_THAT(ViewNames(), ElementsAre("b.EXAMPLE", "a.example", "c.example"));
    // The document compares names by exact spelling, so B.example joins b.EXAMPLE and it holds
    // four names where the view shows three.
    EXPECT_THAT(DocumentNames(false),
                ElementsAre("b.EXAMPLE", "a.example", "B.example", "c.example"));
    EXPECT_TRUE(Modified());
}

// The lambda turns the case name into the test's suffix, so each name must be unique and made of
// characters GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest,
                         ::testing::Values(RoundTripCase{"Xml", kExportXml, kImportXml, "xml"},
                                           RoundTripCase{"Html", kExportHtml, kImportHtml, "htm"},
                                           RoundTripCase{"Text", kExportText, kImportText, "txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteExchangeTest, ExportsAreWrittenByteForByteAsTheFormatsSay) {
    StartWithSites({"a.example", "b.example"}, {});
    Show(CATEGORY_ALLOWED);
    Export(File("s.txt"), kExportText);
    // Each site becomes a URL with the http scheme and no final slash, and the last line is ended
    // too. The line ends are CR LF on this platform as well, so the comparison needs the raw
    // bytes.
    EXPECT_EQ(ReadFile(File("s.txt")), "http://a.example\r\nhttp://b.example\r\n");
    Export(File("s.htm"), kExportHtml);
    EXPECT_EQ(ReadFile(File("s.htm")),
              "<html>\r\n<head>\r\n<title>sitelist</title>\r\n</head>\r\n<body>\r\n"
              "<p><a href=\"http://a.example\">http://a.example</a></p>\r\n"
              "<p><a href=\"http://b.example\">http://b.example</a></p>\r\n"
              "</body>\r\n</html>\r\n");
    // A name without extension gets the dialog's default extension.
    Export(File("plain"), kExportXml);
    EXPECT_TRUE(std::filesystem::exists(File("plain.xml")));
}

// The expected names serve for the view and the document alike, so a case belongs here only if
// both should end up with the same list.
struct TextCase {
    const char* name;
    const char* content;
    std::vector<std::string> names;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextImportTest : public SiteExchangeTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextImportTest, EveryLineThatCracksGivesItsHostOnce) {
    const TextCase& c = GetParam();
    StartWithSites({}, {});
    Show(CATEGORY_ALLOWED);
    Import(WriteFile("hosts.txt", c.content), kImportText);
    EXPECT_EQ(ViewNames(), c.names);
    EXPECT_EQ(DocumentNames(true), c.names);
    // The mark depends on whether the file yielded a name: the case without schemes expects an
    // empty list and therefore an unmodified document.
    EXPECT_EQ(Modified(), !c.names.empty());
}

// CR LF, lone LF and lone CR each end a line, and the last line needs no end. Of three spellings
// of one host the first is kept, so Dup.example stands for all three. Percent escapes in a host
// are decoded: %61%62 becomes ab.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextImportTest,
    ::testing::Values(
        TextCase{"crlf", "http://a.example/\r\nhttp://b.example/x\r\n", {"a.example", "b.example"}},
        TextCase{"no_final_line_end",
                 "http://a.example/\r\nhttp://b.example",
                 {"a.example", "b.example"}},
        TextCase{"lf_only",
                 "http://a.example/\nhttp://b.example/\nhttp://c.example/\n",
                 {"a.example", "b.example", "c.example"}},
        TextCase{"cr_only", "http://a.example/\rhttp://b.example/\r", {"a.example", "b.example"}},
        TextCase{"same_host_in_two_cases",
                 "http://Dup.example/\nhttp://dup.EXAMPLE/a\nhttp://dup.example/",
                 {"Dup.example"}},
        TextCase{"ftp_url", "ftp://files.example.org/pub/x.tgz\n", {"files.example.org"}},
        TextCase{"line_without_a_scheme", "plain.example\nwww.example.org/path\n", {}},
        TextCase{"blank_lines_and_blanks", "\n\n  \nhttp://a.example/\n\n", {"a.example"}},
        TextCase{"escaped_host", "http://%61%62.example/\n", {"ab.example"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteExchangeTest, OnlyAnchorLinksOfAPageCountAndAnXmlUrlMayBeTheChildsOwnText) {
    StartWithSites({}, {});
    Show(CATEGORY_ALLOWED);
    // Every address here must be passed over for its own reason: the area and link elements are
    // not anchors, and the three anchors hold a relative path, a mail address and a script, none
    // of which names a web host.
    Import(WriteFile("map.htm",
                     "<html><body><img usemap=\"#m\" src=\"x.png\"><map name=\"m\">"
                     "<area href=\"http://area.example/\" shape=\"rect\" coords=\"0,0,1,1\">"
                     "</map><link rel=\"stylesheet\" href=\"http://style.example/s.css\">"
                     "<a href=\"relative/page.html\">r</a><a href=\"mailto:x@example.org\">m</a>"
                     "<a href=\"javascript:void(0)\">j</a></body></html>"),
           kImportHtml);
    EXPECT_THAT(ViewNames(), IsEmpty());
    Settle();
    EXPECT_FALSE(Modified()) << "no names: nothing to mark";
    // The first URL is the text of the root's child itself, the second sits one element deeper.
    // The element called whatever shows that the import does not depend on that child's tag name.
    Import(WriteFile("direct.xml",
                     "<list><domain>http://direct.example/</domain>"
                     "<whatever><name>https://nested.example/a</name></whatever></list>"),
           kImportXml);
    EXPECT_THAT(ViewNames(), ElementsAre("direct.example", "nested.example"));
}

TEST_F(SiteExchangeTest, AnImportOfNamesThatAreAllThereStillMarksTheDocumentModified) {
    StartWithSites({"a.example", "b.example"}, {});
    Show(CATEGORY_ALLOWED);
    Import(WriteFile("same.txt", "http://A.EXAMPLE/\r\nhttp://b.example/\r\n"), kImportText);
    EXPECT_THAT(ViewNames(), ElementsAre("b.example", "a.example"));
    // A.EXAMPLE is a new spelling to the document and is added, while b.example matches exactly
    // and is not. The view ignores case and stays at two entries.
    EXPECT_THAT(DocumentNames(true), ElementsAre("a.example", "b.example", "A.EXAMPLE"));
    EXPECT_TRUE(Modified());
    // The mark is cleared so that the next check can pass only if the second import sets it again.
    // That file repeats an exact spelling, so neither the view nor the document grows.
    Frame().SetModified(false);
    Import(WriteFile("same2.txt", "http://a.example/\r\n"), kImportText);
    EXPECT_EQ(View().ItemCount(), 2);
    EXPECT_EQ(DocumentNames(true).size(), 3u);
    EXPECT_TRUE(Modified());
}

TEST_F(SiteExchangeTest, ANumericHostIsShownButRefusedByTheDocument) {
    StartWithSites({}, {});
    Show(CATEGORY_ALLOWED);
    Import(WriteFile("n.txt", "http://10.1.2.3/\nhttp://ok.example/\n"), kImportText);
    EXPECT_THAT(ViewNames(), ElementsAre("10.1.2.3", "ok.example"));
    // The view takes the numeric host while the document turns it down, so the two differ until
    // the view is filled again.
    EXPECT_THAT(DocumentNames(true), ElementsAre("ok.example"));
    // Filled again, the view shows what the document holds.
    Select(CATEGORY_BANNED);
    Show(CATEGORY_ALLOWED);
    EXPECT_THAT(ViewNames(), ElementsAre("ok.example"));
}

TEST_F(SiteExchangeTest, BadFilesAddNothingButWhatTheRulesYield) {
    StartWithSites({"a.example"}, {});
    Show(CATEGORY_ALLOWED);
    // The fixed seed makes the generator yield the same bytes on every run, so a failure can be
    // repeated.
    std::mt19937 random(11);
    std::string binary(200000, '\0');
    for (char& c : binary) c = static_cast<char>(random());
    // The leading line end closes the last random line, so the good address stands on its own line
    // and must be found after 200,000 bytes of noise.
    binary += "\nhttp://after.example/\n";
    const std::string notUtf8 = "http://caf\xe9.example/\nhttp://\xff\xfe/\n";
    // The address is complete before the text breaks off, which shows that a document that is not
    // well formed yields nothing, not even the part read before the error.
    const std::string notWellFormed = "<domains><domain><name>http://x.example/</name>";
    // Entity b repeats a eight times, so expansion would put boom.example into the text. The
    // search for boom below relies on that word appearing in no other input.
    const std::string entities =
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"http://boom.example/\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><d><x>&b;</x></d>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
        "<d><x>&e;</x></d>";
    // The imports pile up in one list, and the checks below run once over the sum of them.
    Import(WriteFile("binary.txt", binary), kImportText);
    Import(WriteFile("binary.htm", binary), kImportHtml);
    Import(WriteFile("binary.xml", binary), kImportXml);
    Import(WriteFile("latin1.txt", notUtf8), kImportText);
    Import(WriteFile("broken.xml", notWellFormed), kImportXml);
    Import(WriteFile("entities.xml", entities), kImportXml);
    Import(WriteFile("external.xml", external), kImportXml);
    // This file is never written, so the import gets a path that cannot be opened.
    Import(File("missing.txt"), kImportText);
    const std::vector<std::string> names = ViewNames();
    EXPECT_EQ(names.front(), "a.example");
    EXPECT_NE(std::find(names.begin(), names.end(), "after.example"), names.end());
    // Whatever came out of the bytes is a host: one piece, no separators of an address.
    for (const std::string& name : names) {
        EXPECT_EQ(name.find("boom"), std::string::npos) << "an entity was expanded";
        EXPECT_FALSE(name.empty());
        // The length 4 is needed because the set ends in a NUL character; without it the string
        // would stop there and NUL would not be searched for.
        EXPECT_EQ(name.find_first_of(std::string("/\r\n\0", 4)), std::string::npos) << name;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // If a name stood at positions 2 and 5, Find would give the same position for both, and
        // one of the two rounds would fail.
        EXPECT_EQ(View().Model().Find(names[i]), static_cast<int>(i)) << "each name once";
    }
    EXPECT_EQ(std::find(names.begin(), names.end(), "x.example"), names.end());
    EXPECT_TRUE(Frame().Document().Validate());
}

TEST_F(SiteExchangeTest, AMillionLineFileAndAPageOfAHundredThousandLinksImport) {
    StartWithSites({}, {});
    Show(CATEGORY_ALLOWED);
    std::string text;
    // The remainder repeats each host 20 times, so a million lines must come down to 50,000
    // entries.
    for (int i = 0; i < 1'000'000; ++i)
        text += "http://h" + std::to_string(i % 50'000) + ".example/\n";
    Import(WriteFile("many.txt", text), kImportText);
    EXPECT_EQ(View().ItemCount(), 50'000);
    std::string page = "<html><body>";
    for (int i = 0; i < 100'000; ++i)
        page += "<a href=\"http://p" + std::to_string(i) + ".example/\">x</a>";
    page += "</body></html>";
    // The page goes into the banned list, which is still empty, so the count of 100,000 comes from
    // the links alone.
    Show(CATEGORY_BANNED);
    Import(WriteFile("many.htm", page), kImportHtml);
    EXPECT_EQ(View().ItemCount(), 100'000);
    EXPECT_EQ(DocumentNames(false).size(), 100'000u);
}

TEST_F(SiteExchangeTest, TheWaitCursorShowsWhileAnImportAddsItsSites) {
    StartWithSites({}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);
    std::optional<Qt::CursorShape> during;
    // The signal fires in the middle of the import, the one moment the test can look at the
    // cursor. If no row is inserted or no cursor is set, the optional stays empty and the
    // comparison below fails.
    QObject::connect(&view.Model(), &QAbstractItemModel::rowsInserted, [&] {
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) during = cursor->shape();
    });
    Import(WriteFile("w.txt", "http://w.example/\n"), kImportText);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "restored";
}

TEST_F(SiteExchangeTest, AFailedExportLeavesTheFileThatWasThere) {
    StartWithSites({"a.example", "b.example", "c.example"}, {});
    Show(CATEGORY_ALLOWED);
    for (int filter : {kExportXml, kExportHtml, kExportText}) {
        const std::string path = WriteFile("good" + std::to_string(filter), "the user's file\n");
        // Writing stops after 16 bytes (as on a full disk), for root too.
        struct sigaction ignore {};
        struct sigaction before {};
        ignore.sa_handler = SIG_IGN;
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error instead, so this must come before the limit is lowered.
        ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Just the soft limit is lowered, so it can be raised again without privileges. It holds
        // for the whole process, which is why nothing but the export runs until it is restored.
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        Export(path, filter);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &before, nullptr);
        EXPECT_EQ(ReadFile(path), "the user's file\n") << filter;
        EXPECT_THAT(Boxes(), IsEmpty()) << "no message";
        // No temporary file is left beside it.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            files += entry.is_regular_file() ? 1 : 0;
        }
        // Each round adds one good file beside sites.xml, giving 2, 3 and 4. The sum relies on the
        // export filters being 0, 1 and 2 and on the loop taking them in that order.
        EXPECT_EQ(files, 2 + filter) << "sites.xml and the good files only";
    }
    // A folder in the file's place stays a folder.
    std::filesystem::create_directory(File("folder.txt"));
    Export(File("folder.txt"), kExportText);
    EXPECT_TRUE(std::filesystem::is_directory(File("folder.txt")));
}

}  // namespace
}  // namespace testsupport
