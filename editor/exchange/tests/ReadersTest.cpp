/*
 * Runs the four site list readers (text, HTML, XML and hosts format) on tables of byte strings and
 * on real files. Each table row goes through Parse, which picks the reader, and is checked for the
 * return value and for the exact names in order. The file tests write into the fixture's folder
 * and call the Read functions, covering missing paths, a folder, a FIFO and the size bound. The
 * last tests feed large, random and deeply nested input. Acceptance and yield are separate
 * results: a reader can return true and find no names.
 */
#include "FolderFixture.h"

#include "exchange/SiteListReaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

namespace quillet::exchange {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

enum class Format { Text, Html, Xml, Hosts };

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a Format is added. The return after it covers values outside the enum.
bool Parse(Format format, std::string_view bytes, ImportNameList& names) {
    switch (format) {
        case Format::Text:
            return ParseTextSiteList(bytes, names);
        case Format::Html:
            return ParseHtmlSiteList(bytes, names);
        case Format::Xml:
            return ParseXmlSiteList(bytes, names);
        case Format::Hosts:
            return ParseHostList(bytes, names);
    }
    return false;
}

struct ReadCase {
    const char* name;
    Format format;
    std::string bytes;
    // Whether the reader accepts the input, whatever it finds: text without a single URL still
    // expects true with an empty list.
    bool read;
    // In order of first appearance and in the spelling seen first; a later duplicate changes
    // neither.
    std::vector<std::string> names;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTest, YieldsTheHostsTheRuleAllows) {
    const ReadCase& c = GetParam();
    ImportNameList names;
    EXPECT_EQ(Parse(c.format, c.bytes, names), c.read);
    EXPECT_THAT(names.Names(), ElementsAreArray(c.names));
}

// Used by all four tables. Labels in one table must still differ once blanks and punctuation have
// become underscores, or GoogleTest rejects the suite.
std::string RowName(const ::testing::TestParamInfo<ReadCase>& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Text, ReaderTest,
    ::testing::Values(
        ReadCase{"text crlf",
                 Format::Text,
                 "http://a.example/\r\nhttp://b.example/x\r\n",
                 true,
                 {"a.example", "b.example"}},
        ReadCase{"text without final line end",
                 Format::Text,
                 "http://a.example\r\nhttp://b.example",
                 true,
                 {"a.example", "b.example"}},
        ReadCase{"text lf only",
                 Format::Text,
                 "http://a.example/\nhttp://b.example/\n",
                 true,
                 {"a.example", "b.example"}},
        ReadCase{"text cr only",
                 Format::Text,
                 "http://a.example/\rhttp://b.example/",
                 true,
                 {"a.example", "b.example"}},
        ReadCase{"text same host in two cases",
                 Format::Text,
                 "http://Www.Example.com/\nhttps://www.example.COM/x\nhttp://WWW.EXAMPLE.COM\n",
                 true,
                 {"Www.Example.com"}},
        ReadCase{"text ftp url",
                 Format::Text,
                 "ftp://files.example.org/pub/\n",
                 true,
                 {"files.example.org"}},
        ReadCase{
            "text line without scheme", Format::Text, "www.example.com\nexample.org/x\n", true, {}},
        ReadCase{"text mail and script lines",
                 Format::Text,
                 "mailto:a@b.example\njavascript:alert(1)\n",
                 true,
                 {}},
        ReadCase{"text escapes decoded and user dropped",
                 Format::Text,
                 "http://me:pw@h%6Fst.example:8080/\n",
                 true,
                 {"host.example"}},
        ReadCase{"text empty file", Format::Text, "", true, {}},
        ReadCase{"text binary",
                 Format::Text,
                 std::string("\x00\xff\xfe\r\x01http://\x80\x81/\n", 16),
                 true,
                 {}},
        ReadCase{"text not utf8 host kept as bytes",
                 Format::Text,
                 "http://caf\xe9.example/\n",
                 true,
                 {"caf\xe9.example"}},
        ReadCase{"text numeric host", Format::Text, "http://10.0.0.1/\n", true, {"10.0.0.1"}},
        ReadCase{"text blank before scheme", Format::Text, " http://a.example/\n", true, {}}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Html, ReaderTest,
    ::testing::Values(
        ReadCase{"html exported page",
                 Format::Html,
                 "<html>\r\n<head>\r\n<title>sitelist</title>\r\n</head>\r\n<body>\r\n"
                 "<p><a href=\"http://a.example\">http://a.example</a></p>\r\n"
                 "<p><a href=\"http://b.example\">http://b.example</a></p>\r\n"
                 "</body>\r\n</html>\r\n",
                 true,
                 {"a.example", "b.example"}},
        ReadCase{"html links in document order everywhere",
                 Format::Html,
                 "<title>t</title><A HREF='https://z.example/'>z</A><div><table><tr><td>"
                 "<a href=http://y.example>y</a></table></div><noscript><a "
                 "href=\"ftp://x.example\">x</a></noscript>",
                 true,
                 {"z.example", "y.example", "x.example"}},
        ReadCase{"html relative mail and script links",
                 Format::Html,
                 "<a href=\"/local\">l</a><a href=\"page.html\">p</a>"
                 "<a href=\"mailto:me@mail.example\">m</a><a href=\"javascript:go()\">j</a>"
                 "<a name=\"anchor\">no href</a><a href=\"\">empty</a>",
                 true,
                 {}},
        ReadCase{"html image map only",
                 Format::Html,
                 "<img src=\"http://img.example/a.png\" usemap=\"#m\"><map name=\"m\">"
                 "<area href=\"http://map.example/\" shape=\"rect\" coords=\"0,0,1,1\"></map>"
                 "<link href=\"http://style.example/s.css\" rel=\"stylesheet\">",
                 true,
                 {}},
        ReadCase{"html entities and blanks in href",
                 Format::Html,
                 "<a href=\" http://a&#46;example/?x=1&amp;y=2 \">a</a>"
                 "<a href=\"http://A.EXAMPLE/\">dup</a>",
                 true,
                 {"a.example"}},
        ReadCase{"html text that only looks like a link",
                 Format::Html,
                 "<p>&lt;a href=\"http://fake.example/\"&gt;</p><!-- <a href=\"http://c.example\"> "
                 "--><script>var s='<a href=\"http://s.example\">';</script>"
                 "<a href=\"http://real.example/\">r</a>",
                 true,
                 {"real.example"}},
        // The parser recovers as it does for any broken page; nothing here is scanned by hand.
        ReadCase{"html broken markup still read",
                 Format::Html,
                 "<a href=\"http://a.example\"><b><a href=\"http://b.example\"</i></td></html><a "
                 "href=http://c.example",
                 true,
                 {"a.example", "b.example", "c.example"}},
        ReadCase{"html not utf8",
                 Format::Html,
                 "<p>caf\xe9 \xff\xfe</p><a href=\"http://after.example/\">x</a>",
                 true,
                 {"after.example"}},
        ReadCase{"html doctype and entity declarations",
                 Format::Html,
                 "<!DOCTYPE html [<!ENTITY e \"http://ent.example/\">]>"
                 "<a href=\"&e;\">e</a><a href=\"http://ok.example\">ok</a>",
                 true,
                 {"ok.example"}}),
    RowName);

// Only the first child node of each child of the root is looked at. In the third row the first e
// gives first.example; the second e starts with "not a url", so skipped.example is never reached.
// Text directly inside an element works the same way, as the text is then the first child, and
// blanks round it are trimmed. Unlike an empty text file, a root without children is a failure.
// Parsing ends before any name is added, so malformed input leaves the list empty.
INSTANTIATE_TEST_SUITE_P(
    Xml, ReaderTest,
    ::testing::Values(
        ReadCase{"xml exported structure",
                 Format::Xml,
                 "<domains><domain><name>http://a.example</name></domain>"
                 "<domain><name>https://B.example/x</name></domain></domains>",
                 true,
                 {"a.example", "B.example"}},
        ReadCase{"xml url as direct text",
                 Format::Xml,
                 "<list>\n  <site> http://a.example/ </site>\n  <x>ftp://b.example</x>\n</list>",
                 true,
                 {"a.example", "b.example"}},
        ReadCase{"xml first child only",
                 Format::Xml,
                 "<d><e><n>http://first.example</n><n>http://second.example</n></e>"
                 "<e><n>not a url</n><n>http://skipped.example</n></e></d>",
                 true,
                 {"first.example"}},
        ReadCase{"xml duplicates in two cases",
                 Format::Xml,
                 "<d><e>http://a.example</e><e>http://A.EXAMPLE</e></d>",
                 true,
                 {"a.example"}},
        ReadCase{"xml root without children", Format::Xml, "<domains/>\r\n", false, {}},
        ReadCase{"xml not well formed",
                 Format::Xml,
                 "<domains><domain>http://a.example</domains>",
                 false,
                 {}},
        ReadCase{"xml doctype refused",
                 Format::Xml,
                 "<!DOCTYPE d [<!ENTITY a \"http://ent.example\">]><d><e>&a;</e></d>",
                 false,
                 {}},
        ReadCase{"xml billion laughs refused",
                 Format::Xml,
                 "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                 "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><l><e>&c;</e></l>",
                 false,
                 {}},
        ReadCase{"xml external entity refused",
                 Format::Xml,
                 "<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><d><e>&x;</e></d>",
                 false,
                 {}},
        ReadCase{"xml binary", Format::Xml, std::string("\x00\x01<\xff>", 5), false, {}}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Hosts, ReaderTest,
    ::testing::Values(
        ReadCase{"hosts file with its head and comments",
                 Format::Hosts,
                 "# This is a hosts file.\n"
                 "127.0.0.1 localhost\n"
                 "127.0.0.1\tlocalhost.localdomain local\n"
                 "255.255.255.255 broadcasthost\n"
                 "::1 localhost ip6-localhost ip6-loopback\n"
                 "fe80::1%lo0 localhost\n"
                 "ff02::1 ip6-allnodes\n"
                 "0.0.0.0 0.0.0.0\n"
                 "\n"
                 "0.0.0.0 ads.example.com\n"
                 "127.0.0.1\ttrack.example.net\t# a tracker\n"
                 "  0.0.0.0   spaced.example.org  \n"
                 "#0.0.0.0 commented.example.com\n",
                 true,
                 {"ads.example.com", "track.example.net", "spaced.example.org"}},
        ReadCase{"hosts line with several names",
                 Format::Hosts,
                 "0.0.0.0 a.example b.example localhost c.example\n:: v6.example\n",
                 true,
                 {"a.example", "b.example", "c.example", "v6.example"}},
        ReadCase{"plain one host per line with every line end",
                 Format::Hosts,
                 "one.example\r\ntwo.example\rthree.example\nfour.example # kept\nfive.example",
                 true,
                 {"one.example", "two.example", "three.example", "four.example", "five.example"}},
        ReadCase{"filter list host rules and nothing else",
                 Format::Hosts,
                 "[Adblock Plus 2.0]\n"
                 "! Title: a list\n"
                 "||ads.example.com^\n"
                 "||third.example.com^$third-party\n"
                 "||path.example.com/banner^\n"
                 "||two.example^||three.example^\n"
                 "||*.wild.example^\n"
                 "||^\n"
                 "@@||allowed.example.com^\n"
                 "|http://anchored.example/\n"
                 "/banner[0-9]+/\n"
                 "example.com##.ad\n"
                 "example.org#@#.ad\n"
                 "  ||spaced.example.net^  \n",
                 true,
                 {"ads.example.com", "spaced.example.net"}},
        ReadCase{"addresses alone and lines that are no hosts",
                 Format::Hosts,
                 "10.0.0.1\n2001:db8::1\nhttp://url.example/\nhost.example:8080\n"
                 "user@host.example\nh%6Fst.example\nsome words here\nwords.example and more\n"
                 "address=/dnsmasq.example/0.0.0.0\n",
                 true,
                 {}},
        // The document stores a site as an element: a name that starts with a digit or a
        // hyphen cannot be one.
        ReadCase{"names that cannot become elements",
                 Format::Hosts,
                 "0.0.0.0 1tracker.example\n0.0.0.0 -dash.example\n0.0.0.0 ok-1.example\n"
                 "||2ads.example^\n",
                 true,
                 {"ok-1.example"}},
        ReadCase{"the same host in three shapes and two cases",
                 Format::Hosts,
                 "Ads.Example.com\n0.0.0.0 ads.example.com\n||ADS.EXAMPLE.COM^\n",
                 true,
                 {"Ads.Example.com"}},
        ReadCase{
            "utf8 name kept, not utf8 and binary skipped",
            Format::Hosts,
            std::string("caf\xc3\xa9.example\ncaf\xe9.example\n\x00\xff\xfe\n0.0.0.0 \x80\x81\n",
                        42),
            true,
            {"caf\xc3\xa9.example"}},
        ReadCase{"empty file", Format::Hosts, "", true, {}}),
    RowName);

class ReadFileTest : public testsupport::FolderFixture {};

TEST_F(ReadFileTest, ReadsLocalFilesAndRefusesWhatIsNoFile) {
    // One list collects from all four readers, so the order of the calls fixes the order expected
    // below.
    ImportNameList names;
    EXPECT_TRUE(ReadTextSiteList(Write("a.txt", "http://t.example\n"), names));
    EXPECT_TRUE(ReadHostList(Write("hosts", "0.0.0.0 l.example\n"), names));
    EXPECT_TRUE(ReadHtmlSiteList(Write("a.htm", "<a href=\"http://h.example\">h</a>"), names));
    // The byte E9 is é in ISO-8859-1 and must arrive as the UTF-8 pair C3 A9. It is not valid
    // UTF-8 in this position, so ignoring the declaration could not give the expected name.
    EXPECT_TRUE(ReadXmlSiteList(
        Write("a.xml",
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><d><e>http://x\xe9.example</e></d>"),
        names));
    EXPECT_THAT(names.Names(),
                ElementsAre("t.example", "l.example", "h.example", "x\xc3\xa9.example"))
        << "the XML file's declared encoding is honoured";

    // A separate list, so that the last check can show that none of the failed reads added a name.
    ImportNameList none;
    EXPECT_FALSE(ReadTextSiteList(Path("missing.txt"), none));
    EXPECT_FALSE(ReadHtmlSiteList(folder_.string(), none)) << "a folder";
    EXPECT_FALSE(ReadXmlSiteList(Path("missing.xml"), none));
    EXPECT_FALSE(ReadHostList(Path("missing.list"), none));
    EXPECT_FALSE(ReadTextSiteList("", none));
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader
    // that simply opened it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(ReadTextSiteList(Path("fifo"), none)) << "a FIFO is never opened to block";
    EXPECT_TRUE(none.Empty());
}

TEST_F(ReadFileTest, ARelativeNameThatLooksLikeAnAddressIsAFile) {
    // The working directory belongs to the whole process, so it is saved and put back for later
    // tests. The checks in between are EXPECTs, which do not return early and so cannot skip the
    // restore.
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(folder_);
    Write("http:x.txt", "http://relative.example\n");
    ImportNameList names;
    // The name is relative and resolves inside folder_, where the file was just written; treating
    // "http:" as a scheme would miss it.
    EXPECT_TRUE(ReadTextSiteList("http:x.txt", names));
    EXPECT_FALSE(ReadXmlSiteList("http://127.0.0.1:1/a.xml", names))
        << "no file of that name; nothing fetched";
    std::filesystem::current_path(cwd);
    EXPECT_THAT(names.Names(), ElementsAre("relative.example"));
}

TEST_F(ReadFileTest, FilesPastTheBoundAreRefused) {
    // One byte past the bound is the smallest size refused: the text and XML parsers test for size
    // greater than kMaxImportBytes, so input of exactly that size is still parsed.
    std::string big(kMaxImportBytes + 1, 'x');
    ImportNameList names;
    EXPECT_FALSE(ParseTextSiteList(big, names));
    EXPECT_FALSE(ParseHtmlSiteList(big, names));
    EXPECT_FALSE(ParseXmlSiteList(big, names));
    EXPECT_FALSE(ParseHostList(big, names));
    // The same bytes must be refused when they come from disk, whichever step notices the size.
    EXPECT_FALSE(ReadTextSiteList(Write("big.txt", big), names));
}

TEST(ReaderVolumeTest, AMillionLinesAndAHundredThousandLinks) {
    std::string text;
    std::string page = "<html><body>";
    for (int i = 0; i < 1'000'000; ++i) {
        // Every host comes up four times, at i, i + 250,000, i + 500,000 and i + 750,000, so
        // duplicates have to be found among a large number of names.
        const std::string host = "h" + std::to_string(i % 250'000) + ".example";
        text += (i % 3 == 0 ? "http://" : i % 3 == 1 ? "HTTPS://" : "junk ") + host + "\n";
        if (i < 100'000) page += "<p><a href=\"http://" + host + "/\">" + host + "</a></p>\n";
    }
    ImportNameList fromText;
    EXPECT_TRUE(ParseTextSiteList(text, fromText));
    // The million lines shrink to the 250,000 different hosts; the junk lines have no scheme and
    // add nothing.
    EXPECT_EQ(fromText.Size(), 250'000u);
    ImportNameList fromPage;
    EXPECT_TRUE(ParseHtmlSiteList(page, fromPage));
    EXPECT_EQ(fromPage.Size(), 100'000u);
    // The page holds only the first 100,000 hosts, all different, so the last name also shows that
    // document order was kept to the end.
    EXPECT_EQ(fromPage.Names().back(), "h99999.example");
}

TEST(ReaderVolumeTest, RandomBytesNeverCrashAnyReader) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 4095, so empty input can occur as well.
        std::string bytes(static_cast<std::size_t>(random() % 4096), '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        // Odd rounds start with a real link, so the HTML reader also meets noise after it has
        // found something.
        if (round % 2) bytes.insert(0, "<a href=\"http://x.example\">");
        for (Format format : {Format::Text, Format::Html, Format::Xml, Format::Hosts}) {
            ImportNameList names;
            // The result is ignored, since random bytes may be accepted or refused; what counts is
            // that the call returns and that no empty name gets into the list.
            Parse(format, bytes, names);
            for (const std::string& name : names.Names()) EXPECT_FALSE(name.empty());
        }
    }
}

TEST(ReaderVolumeTest, DeeplyNestedHtmlNeedsNoStack) {
    std::string page;
    // The tags are never closed, so the link would sit 200,000 levels down, and a walk that called
    // itself once per level would risk running out of stack.
    for (int i = 0; i < 200'000; ++i) page += "<div>";
    page += "<a href=\"http://deep.example\">d</a>";
    ImportNameList names;
    // The page must be accepted even if nesting is cut short. The loop below passes with no names
    // at all, so it only demands that nothing but deep.example turns up.
    EXPECT_TRUE(ParseHtmlSiteList(page, names));
    // libxml2 stops nesting at its depth limit; what it did read is walked without recursion.
    for (const std::string& name : names.Names()) EXPECT_EQ(name, "deep.example");
}

}  // namespace
}  // namespace quillet::exchange
