#include "editor/TipsFile.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace editor {
namespace {

class TipsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Ok());
        folder_ = scratch_.Path();
    }
    std::filesystem::path Write(const std::string& content) const {
        const std::filesystem::path path = folder_ / "Tips.tip";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // The next `count` tips read from `content`, "!" for a read that gave no tip.
    std::vector<std::string> Tips(const std::string& content, int count) const {
        TipsFile file;
        EXPECT_TRUE(file.Open(Write(content)));
        std::vector<std::string> tips;
        for (int i = 0; i < count; ++i) {
            std::string tip = "!";
            file.ReadNextTip(tip);
            tips.push_back(tip);
        }
        return tips;
    }

    testsupport::ScratchFolder scratch_{"quillet-tips"};
    std::filesystem::path folder_;
};

using TipList = std::vector<std::string>;

TEST_F(TipsFileTest, SkipsCommentAndBlankLinesAndGoesRoundAgain) {
    // A comment, an empty line, A, a line that begins with a blank, B: A, B, A, B.
    EXPECT_EQ(Tips("; comment\n\nA tip\n indented\nB tip\n", 4),
              (TipList{"A tip\n", "B tip\n", "A tip\n", "B tip\n"}));
}

struct LineCase {
    const char* name;
    std::string content;
    TipList expected;  // the first three reads
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TipsLineTest : public TipsFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TipsLineTest, ReadsTheTipsItShould) {
    EXPECT_EQ(Tips(GetParam().content, 3), GetParam().expected);
}

const std::string k999(999, 'x');
const std::string k1000(1000, 'y');

INSTANTIATE_TEST_SUITE_P(
    Lines, TipsLineTest,
    ::testing::Values(
        LineCase{"crlf_ends_a_line_like_lf", "A\r\nB\r\n", {"A\n", "B\n", "A\n"}},
        LineCase{"lone_cr_is_text", "A\rB\n", {"A\rB\n", "A\rB\n", "A\rB\n"}},
        LineCase{"tab_comment", "\tno\nA\n", {"A\n", "A\n", "A\n"}},
        LineCase{"last_line_without_line_end", "A\nB", {"A\n", "B", "A\n"}},
        LineCase{"blank_lines_only_between", "\n\n\nA\n\n", {"A\n", "A\n", "A\n"}},
        // 999 characters fill a piece; the line end alone is the next piece, a blank line.
        LineCase{"line_of_999_then_its_line_end", k999 + "\nB\n", {k999, "B\n", k999}},
        // The 1000th character starts the next piece, read as a line of its own.
        LineCase{"line_of_1000", k1000 + "\n", {std::string(999, 'y'), "y\n", k1000.substr(1)}},
        // A continuation piece that begins with a blank is a comment like any other line.
        LineCase{"rest_beginning_with_blank", k999 + " rest\nB\n", {k999, "B\n", k999}},
        // 999 characters of two bytes each: a character is never cut in half.
        LineCase{"multibyte_characters_whole",
                 [] {
                     std::string s;
                     for (int i = 0; i < 1000; ++i) s += "\xC3\xA9";
                     return s + "\n";
                 }(),
                 {[] {
                      std::string s;
                      for (int i = 0; i < 999; ++i) s += "\xC3\xA9";
                      return s;
                  }(),
                  "\xC3\xA9\n",
                  [] {
                      std::string s;
                      for (int i = 0; i < 999; ++i) s += "\xC3\xA9";
                      return s;
                  }()}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that holds no tip line ends the reading instead of going round for ever.
struct EmptyCase {
    const char* name;
    std::string content;
};
void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class TipsWithoutTipTest : public TipsFileTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(TipsWithoutTipTest, EndsWithNoTipAndLeavesTheTipAsItWas) {
    TipsFile file;
    ASSERT_TRUE(file.Open(Write(GetParam().content)));
    std::string tip = "before";
    EXPECT_EQ(file.ReadNextTip(tip), TipsFile::Read::NoTip);
    EXPECT_EQ(tip, "before");
    EXPECT_EQ(file.ReadNextTip(tip), TipsFile::Read::NoTip);
}

INSTANTIATE_TEST_SUITE_P(Files, TipsWithoutTipTest,
                         ::testing::Values(EmptyCase{"empty", ""},
                                           EmptyCase{"comments_only", "; a\n; b\n"},
                                           EmptyCase{"blank_lines_only", "\n\n\r\n"},
                                           EmptyCase{"indented_only", " a\n\tb"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TipsFileTest, ATipAfterTheEndIsFoundAgainFromTheStart) {
    // Reading starts in the middle of a pass: the end comes, the reading goes round once and
    // finds the tip, it does not give up.
    TipsFile file;
    ASSERT_TRUE(file.Open(Write("A\n; c\n; d\n")));
    std::string tip;
    EXPECT_EQ(file.ReadNextTip(tip), TipsFile::Read::Tip);
    EXPECT_EQ(file.ReadNextTip(tip), TipsFile::Read::Tip);
    EXPECT_EQ(tip, "A\n");
}

TEST_F(TipsFileTest, AStreamThatCannotRewindSaysSoAndKeepsTheTip) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string content = "A\nB\n";
    ASSERT_EQ(::write(fds[1], content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    ::close(fds[1]);
    TipsFile file;
    file.Adopt(::fdopen(fds[0], "rb"));
    std::string tip;
    ASSERT_EQ(file.ReadNextTip(tip), TipsFile::Read::Tip);
    ASSERT_EQ(file.ReadNextTip(tip), TipsFile::Read::Tip);
    EXPECT_EQ(tip, "B\n");
    EXPECT_EQ(file.ReadNextTip(tip), TipsFile::Read::RewindFailed);
    EXPECT_EQ(tip, "B\n");
}

TEST_F(TipsFileTest, OpensOnlyRegularFiles) {
    TipsFile file;
    EXPECT_FALSE(file.Open(folder_ / "missing.tip"));
    EXPECT_FALSE(file.Open(folder_));
    // A FIFO without a writer would block a plain open; it is refused at once.
    const std::filesystem::path fifo = folder_ / "fifo.tip";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(file.Open(fifo));
    EXPECT_FALSE(file.IsOpen());
    std::string tip = "kept";
    EXPECT_EQ(file.ReadNextTip(tip), TipsFile::Read::NoTip);
    EXPECT_EQ(tip, "kept");
}

TEST_F(TipsFileTest, EachOpeningStartsAtTheFirstTip) {
    const std::filesystem::path path = Write("A\nB\n");
    std::string tip;
    for (int round = 0; round < 2; ++round) {
        TipsFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_EQ(file.ReadNextTip(tip), TipsFile::Read::Tip);
        EXPECT_EQ(tip, "A\n");
        ASSERT_EQ(file.ReadNextTip(tip), TipsFile::Read::Tip);
        EXPECT_EQ(tip, "B\n");
    }
}

}  // namespace
}  // namespace editor
