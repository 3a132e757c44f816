// Native messaging frames: the length in the machine's byte order, then the message; a
// stream cut anywhere reads back as the same messages, and a frame past the bound ends it.
#include "nativehost/Framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using nativehost::Frame;
using nativehost::FrameReader;

// Drains the messages that are complete so far. It stops at the first empty answer from Next,
// which may also mean that a frame is still partly read.
std::vector<std::string> ReadAll(FrameReader& reader) {
    std::vector<std::string> messages;
    while (auto message = reader.Next()) messages.push_back(std::move(*message));
    return messages;
}

TEST(Frame, PutsTheLengthInTheMachinesByteOrderBeforeTheMessage) {
    const std::string frame = Frame(R"({"type":"ack"})");
    // Four bytes of length and the fourteen characters of the message, with nothing after them.
    ASSERT_EQ(frame.size(), 4u + 14u);
    std::uint32_t length = 0;
    // Copying the bytes into an integer reads them in this machine's order, whichever that is, so
    // the test holds on both kinds of machine.
    std::memcpy(&length, frame.data(), sizeof length);
    EXPECT_EQ(length, 14u);
    EXPECT_EQ(frame.substr(4), R"({"type":"ack"})");
}

struct Cutting {
    const char* label;
    // Where the stream is cut into the pieces the reader is fed (byte offsets, ascending).
    std::vector<std::size_t> (*cuts)(std::size_t size);
};
void PrintTo(const Cutting& c, std::ostream* os) { *os << c.label; }

class FrameStream : public ::testing::TestWithParam<Cutting> {};

TEST_P(FrameStream, ReadsTheSameMessagesHoweverTheStreamIsCut) {
    // The messages cover an empty one, which is a length and nothing more, one of exactly the
    // largest size allowed, and one with a null byte inside. That last one is built with its
    // length given, since a plain literal would stop at the null.
    const std::vector<std::string> sent = {"", "{}",
                                           std::string(nativehost::kMaxIncomingMessage, 'x'),
                                           R"({"type":"password"})", std::string("a\0b", 3)};
    std::string stream;
    for (const std::string& message : sent) stream += Frame(message);

    FrameReader reader;
    std::size_t at = 0;
    for (std::size_t cut : GetParam().cuts(stream.size())) {
        ASSERT_TRUE(reader.Feed(std::string_view(stream).substr(at, cut - at)));
        at = cut;
    }
    // The piece after the last cut. For "whole", which has no cuts, this is the entire stream in a
    // single call.
    ASSERT_TRUE(reader.Feed(std::string_view(stream).substr(at)));
    // Asked before the messages are taken out: complete messages still waiting do not count as
    // being inside a frame.
    EXPECT_FALSE(reader.InsideFrame());
    EXPECT_EQ(ReadAll(reader), sent);
}

// The fixed offsets of "inside_each_length" follow from the first two messages. Bytes 0 to 3 are
// the first length, 4 to 7 the second and 8 to 9 the message "{}". So 1, 3, 5 and 7 split a
// length, 9 splits a message, and 10 falls between two frames. Changing the first messages sent
// means working these out again.
INSTANTIATE_TEST_SUITE_P(
    Cuts, FrameStream,
    ::testing::Values(Cutting{"whole", [](std::size_t) { return std::vector<std::size_t>{}; }},
                      Cutting{"every_byte",
                              [](std::size_t size) {
                                  std::vector<std::size_t> cuts;
                                  for (std::size_t i = 1; i < size; ++i) cuts.push_back(i);
                                  return cuts;
                              }},
                      Cutting{
                          "inside_each_length",
                          [](std::size_t) { return std::vector<std::size_t>{1, 3, 5, 7, 9, 10}; }},
                      Cutting{"random",
                              [](std::size_t size) {
                                  // The fixed seed gives the same cuts on each run, so a failure
                                  // can be repeated.
                                  std::mt19937 random(7);
                                  std::vector<std::size_t> cuts;
                                  for (std::size_t at = 0;;) {
                                      // Steps run from 1 to 5000 bytes. The added 1 keeps the
                                      // offsets strictly ascending, so no piece is empty.
                                      at += 1 + random() % 5000;
                                      if (at >= size) break;
                                      cuts.push_back(at);
                                  }
                                  return cuts;
                              }}),
    [](const ::testing::TestParamInfo<Cutting>& info) { return std::string(info.param.label); });

// With a bound of 16, a message of 16 bytes passes and one of 17 fails. The failure lasts, so even
// a short frame is refused afterwards, but the message completed before it can still be read.
TEST(FrameReader, AFramePastTheBoundBreaksTheStreamForGood) {
    FrameReader reader(16);
    ASSERT_TRUE(reader.Feed(Frame("sixteen bytes ok")));
    std::string tooLong = Frame("seventeen bytes!!");
    EXPECT_FALSE(reader.Feed(tooLong));
    EXPECT_TRUE(reader.Failed());
    // Whatever follows is not read as frames any more.
    EXPECT_FALSE(reader.Feed(Frame("ok")));
    const std::vector<std::string> messages = ReadAll(reader);
    EXPECT_EQ(messages, std::vector<std::string>{"sixteen bytes ok"});
}

TEST(FrameReader, KnowsWhenTheStreamStopsInsideAFrame) {
    FrameReader reader;
    const std::string frame = Frame("cut");
    // The frame is seven bytes: four of length and three of message. The first piece ends in the
    // middle of the length, the second completes it and brings the "c", and the last brings "ut".
    ASSERT_TRUE(reader.Feed(std::string_view(frame).substr(0, 2)));
    EXPECT_TRUE(reader.InsideFrame());
    ASSERT_TRUE(reader.Feed(std::string_view(frame).substr(2, 3)));
    EXPECT_TRUE(reader.InsideFrame());
    EXPECT_FALSE(reader.Next());
    ASSERT_TRUE(reader.Feed(std::string_view(frame).substr(5)));
    EXPECT_FALSE(reader.InsideFrame());
    EXPECT_EQ(reader.Next(), std::optional<std::string>("cut"));
}

}  // namespace
