// The host's side of the protocol: a few chunks ahead at most, one more each time the oldest
// was taken; new settings replace a generation being sent; password checks answered with the
// stored form's check and nothing else.
#include "nativehost/HostSession.h"

#include "config/PasswordHash.h"
#include "nativehost/JsonMessage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using nativehost::HostSession;
using nativehost::HostSettings;
using nativehost::JsonObject;
using Outcome = HostSession::Outcome;

// Settings whose payload needs several chunks of the small bound below.
HostSettings ManyHosts(const std::string& prefix, int count = 2000) {
    HostSettings s;
    s.loaded = true;
    // The prefix makes the hosts of two calls differ, as in old0.example and new0.example, so a
    // test can tell which settings a payload came from.
    for (int i = 0; i < count; ++i) s.banned.Add(prefix + std::to_string(i) + ".example");
    return s;
}

class HostSessionTest : public ::testing::Test {
protected:
    static constexpr std::size_t kSmallBound = 800;
    static constexpr std::size_t kInFlight = 2;

    // The callback stands in for the channel: it keeps a copy of each message, or reports failure
    // while broken_ is set. The members it uses are declared after the session and so are built
    // later, which means it may run only once the whole fixture exists.
    HostSession session_{[this](std::string_view message) {
                             if (broken_) return false;
                             sent_.emplace_back(message);
                             return true;
                         },
                         kSmallBound, kInFlight};
    std::vector<std::string> sent_;
    bool broken_ = false;

    JsonObject Last() const {
        EXPECT_FALSE(sent_.empty());
        return JsonObject::Parse(sent_.empty() ? "{}" : sent_.back()).value_or(JsonObject());
    }
    static std::string Ack(std::int64_t generation, std::int64_t chunk) {
        return nativehost::JsonWriter()
            .Add("type", "ack")
            .Add("generation", generation)
            .Add("chunk", chunk)
            .Text();
    }
    // The chunk of the current generation with that number, as sent; null if not sent.
    const std::string* Sent(std::int64_t chunk) const {
        // Earlier generations stay in sent_, so the number of the chunk alone is not enough.
        // Messages that are no chunks lack these members and never match. The pointer leads into
        // sent_ and may dangle as soon as the session sends again.
        for (const std::string& message : sent_) {
            const auto m = JsonObject::Parse(message);
            if (m && m->Integer("generation", 0, 1 << 20) == session_.Generation() &&
                m->Integer("chunk", 0, 1 << 20) == chunk)
                return &message;
        }
        return nullptr;
    }
    // Acknowledges the chunks in order, each once it was sent, and checks that no more than
    // the window were ever ahead; returns the payload the extension got.
    std::string TakeAll() {
        std::string payload;
        for (std::int64_t next = 0;; ++next) {
            const std::string* message = Sent(next);
            EXPECT_NE(message, nullptr) << "chunk " << next << " was not sent";
            if (!message) return payload;
            // With a window of two, chunk 2 must not be out before chunk 0 is acknowledged, nor
            // chunk 3 before chunk 1.
            EXPECT_EQ(Sent(next + static_cast<std::int64_t>(kInFlight)), nullptr)
                << "more than " << kInFlight << " chunks ahead";
            // Parsed into an object of its own before the acknowledgement, because that may add to
            // sent_ and move the string that message points to.
            const JsonObject chunk = JsonObject::Parse(*message).value_or(JsonObject());
            payload += chunk.String("data").value_or("");
            EXPECT_EQ(session_.OnMessage(Ack(session_.Generation(), next)), Outcome::Handled);
            // The count comes from the chunk itself. Leaving after the last one also checks that
            // its acknowledgement brought nothing more.
            if (next + 1 == chunk.Integer("chunks", 0, 1 << 20)) {
                EXPECT_EQ(Sent(next + 1), nullptr) << "sent past the last chunk";
                return payload;
            }
        }
    }
    std::string PasswordCheck(std::int64_t id, std::string_view typed) {
        return nativehost::JsonWriter()
            .Add("type", "password")
            .Add("id", id)
            .Add("text", typed)
            .Text();
    }
};

// The first half checks the window step by step: two chunks on publishing, a third after one
// acknowledgement. The second half publishes again, because TakeAll starts at chunk 0 and needs a
// generation of which nothing was taken.
TEST_F(HostSessionTest, SendsAFewChunksAheadAndOneMoreForEachTaken) {
    const HostSettings settings = ManyHosts("a");
    ASSERT_TRUE(session_.Publish(settings));
    ASSERT_EQ(sent_.size(), kInFlight);
    // Enough chunks must remain, or the acknowledgement below might have no further chunk to
    // release.
    EXPECT_GT(session_.ChunksLeft(), 3u);
    ASSERT_EQ(session_.OnMessage(Ack(1, 0)), Outcome::Handled);
    EXPECT_EQ(sent_.size(), kInFlight + 1);
    sent_.clear();
    ASSERT_TRUE(session_.Publish(settings));
    EXPECT_EQ(TakeAll(), nativehost::SettingsPayload(settings));
    EXPECT_EQ(session_.ChunksLeft(), 0u);
}

// An acknowledgement that does not name the oldest chunk still waiting in the current generation.
struct StaleAck {
    const char* label;
    std::int64_t generationOffset;  // from the current generation
    std::int64_t chunk;
};
void PrintTo(const StaleAck& c, std::ostream* os) { *os << c.label; }

class HostSessionStaleAck : public HostSessionTest,
                            public ::testing::WithParamInterface<StaleAck> {};

TEST_P(HostSessionStaleAck, MovesNothingOn) {
    // Two generations are published so that the case with offset -1 names one that really was
    // sent, generation 1, and not a number never used.
    ASSERT_TRUE(session_.Publish(ManyHosts("a")));
    ASSERT_TRUE(session_.Publish(ManyHosts("b")));  // generation 2, chunk 0 sent
    const std::size_t before = sent_.size();
    // In generation 2 the oldest chunk not taken is 0. Chunk 1 is already out, since the window is
    // two, but acknowledging it ahead of chunk 0 is ignored all the same.
    EXPECT_EQ(session_.OnMessage(
                  Ack(session_.Generation() + GetParam().generationOffset, GetParam().chunk)),
              Outcome::Ignored);
    EXPECT_EQ(sent_.size(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Acks, HostSessionStaleAck,
    ::testing::Values(StaleAck{"older_generation", -1, 0}, StaleAck{"newer_generation", 1, 0},
                      StaleAck{"chunk_not_sent_yet", 0, 1}, StaleAck{"far_chunk", 0, 40}),
    [](const ::testing::TestParamInfo<StaleAck>& info) { return std::string(info.param.label); });

// After the first acknowledgement the oldest chunk waiting is 1, so a second one for chunk 0 is
// stale. If it counted, it would let a chunk out beyond the window.
TEST_F(HostSessionTest, ARepeatedAckSendsNothingTwice) {
    ASSERT_TRUE(session_.Publish(ManyHosts("a")));
    ASSERT_EQ(session_.OnMessage(Ack(1, 0)), Outcome::Handled);
    const std::size_t before = sent_.size();
    EXPECT_EQ(session_.OnMessage(Ack(1, 0)), Outcome::Ignored);
    EXPECT_EQ(sent_.size(), before);
}

TEST_F(HostSessionTest, NewSettingsReplaceAGenerationStillBeingSent) {
    ASSERT_TRUE(session_.Publish(ManyHosts("old")));
    ASSERT_EQ(session_.OnMessage(Ack(1, 0)), Outcome::Handled);
    const HostSettings newer = ManyHosts("new");
    const std::size_t before = sent_.size();
    ASSERT_TRUE(session_.Publish(newer));
    EXPECT_EQ(session_.Generation(), 2);
    // The new generation gets a full window at once. The chunks of the old one that were never
    // acknowledged take up no room in it.
    EXPECT_EQ(sent_.size(), before + kInFlight);
    // The first message after the second Publish is chunk 0 of the new settings, so the numbering
    // starts again with each generation.
    EXPECT_EQ(JsonObject::Parse(sent_[before]).value_or(JsonObject()).Integer("chunk", 0, 9), 0);
    // The old generation is never finished.
    EXPECT_EQ(session_.OnMessage(Ack(1, 1)), Outcome::Ignored);
    EXPECT_EQ(TakeAll(), nativehost::SettingsPayload(newer));
}

TEST_F(HostSessionTest, ALoadThatBeganIsAnnounced) {
    ASSERT_TRUE(session_.Loading());
    EXPECT_EQ(Last().String("type"), std::optional<std::string>("loading"));
}

struct PasswordCase {
    const char* label;
    std::string stored;  // "#hash:" + password for a hashed stored form
    std::string typed;
    bool ok;
};
void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.label; }

class HostSessionPassword : public HostSessionTest,
                            public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(HostSessionPassword, AnswersWithTheStoredFormsCheck) {
    const PasswordCase& c = GetParam();
    HostSettings s;
    s.loaded = true;
    s.passwordEnable = true;
    s.passwordText = c.stored;
    // A prefix test: rfind from position 0 can match only at the start. The marker is six
    // characters, so substr(6) leaves the password, here "Open Sesame", and MakeStoredPassword
    // puts its stored form in place of the marked text.
    if (c.stored.rfind("#hash:", 0) == 0) {
        ASSERT_TRUE(config::MakeStoredPassword(c.stored.substr(6), s.passwordText));
    }
    ASSERT_TRUE(session_.Publish(s));
    // Handled says that the message was understood and answered, and it is the same for a wrong
    // password; the verdict is in the answer's "ok".
    ASSERT_EQ(session_.OnMessage(PasswordCheck(17, c.typed)), Outcome::Handled);
    const JsonObject answer = Last();
    EXPECT_EQ(answer.String("type"), std::optional<std::string>("password"));
    // The id comes back unchanged, which is what lets the sender match an answer to its question.
    EXPECT_EQ(answer.Integer("id", 0, 99), 17);
    const nativehost::JsonValue* ok = answer.Find("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(*ok, nativehost::JsonValue(c.ok));
    // Nothing of the stored form goes out, whatever the answer.
    for (const std::string& message : sent_) {
        // An empty text is found at the start of any message, so the check below would fail for it
        // without telling anything.
        if (s.passwordText.empty()) continue;
        EXPECT_EQ(message.find(s.passwordText), std::string::npos);
    }
}

// As long as the longest password that is compared. The case that types five bytes more still
// matches, because the typed text is cut to these 259 first.
const std::string kLong(259, 'p');
INSTANTIATE_TEST_SUITE_P(
    Checks, HostSessionPassword,
    ::testing::Values(PasswordCase{"plain_match", "secret", "secret", true},
                      PasswordCase{"plain_case_differs", "secret", "Secret", false},
                      PasswordCase{"plain_wrong", "secret", "secret2", false},
                      PasswordCase{"empty_typed", "secret", "", false},
                      PasswordCase{"hash_match", "#hash:Open Sesame", "Open Sesame", true},
                      PasswordCase{"hash_wrong", "#hash:Open Sesame", "open sesame", false},
                      PasswordCase{"nothing_stored", "", "anything", false},
                      // The dialog reads 259 bytes: more typed is cut off before the check.
                      PasswordCase{"longer_than_the_dialog_reads", kLong, kLong + "extra", true}),
    [](const ::testing::TestParamInfo<PasswordCase>& info) {
        return std::string(info.param.label);
    });

// Checks the limit from both sides: 259 bytes stay whole and a 260th is dropped. The limit counts
// bytes, not characters, which is why the two-byte letter needs cases of its own.
TEST(TypedPassword, KeepsAtMost259BytesAndNeverACutCharacter) {
    EXPECT_EQ(nativehost::TypedPassword("short"), "short");
    const std::string exact(259, 'a');
    EXPECT_EQ(nativehost::TypedPassword(exact), exact);
    EXPECT_EQ(nativehost::TypedPassword(exact + "b"), exact);
    // A two-byte letter across the cut goes whole.
    const std::string across = std::string(258, 'a') + "\xC3\xA4" + "b";
    // The letter takes bytes 259 and 260, so the cut falls between its halves. Dropping both
    // leaves 258 bytes, where keeping the first half would leave invalid UTF-8.
    EXPECT_EQ(nativehost::TypedPassword(across), std::string(258, 'a'));
    // One that ends exactly at the cut stays.
    const std::string ending = std::string(257, 'a') + "\xC3\xA4" + "b";
    // Here the letter takes bytes 258 and 259 and fits exactly, so only the "b" goes.
    EXPECT_EQ(nativehost::TypedPassword(ending), std::string(257, 'a') + "\xC3\xA4");
}

struct Malformed {
    const char* label;
    std::string text;
};
void PrintTo(const Malformed& c, std::ostream* os) { *os << c.label; }

class HostSessionMalformed : public HostSessionTest,
                             public ::testing::WithParamInterface<Malformed> {};

// Malformed differs from Ignored: an ignored message is well formed but out of date, while these
// do not follow the protocol at all.
TEST_P(HostSessionMalformed, IsRefusedAndAnsweredWithNothing) {
    // Published first so that chunk 0 of generation 1 is waiting. The broken acknowledgements
    // would then have something to move on if they were taken by mistake.
    ASSERT_TRUE(session_.Publish(ManyHosts("a")));
    const std::size_t before = sent_.size();
    EXPECT_EQ(session_.OnMessage(GetParam().text), Outcome::Malformed);
    EXPECT_EQ(sent_.size(), before);
}

// The cases fail at different depths. "ack 1 0" is no JSON object, while the others parse and fail
// on a type that is missing or unknown, or on a member that is absent, of the wrong type,
// fractional or negative.
INSTANTIATE_TEST_SUITE_P(
    Messages, HostSessionMalformed,
    ::testing::Values(
        Malformed{"not_json", "ack 1 0"}, Malformed{"no_type", R"({"chunk":0})"},
        Malformed{"type_not_a_string", R"({"type":1})"},
        Malformed{"unknown_type", R"({"type":"decide","url":"http://a/"})"},
        Malformed{"ack_without_generation", R"({"type":"ack","chunk":0})"},
        Malformed{"ack_fractional_chunk", R"({"type":"ack","generation":1,"chunk":0.5})"},
        Malformed{"password_negative_id", R"({"type":"password","id":-1,"text":"x"})"},
        Malformed{"password_text_not_a_string", R"({"type":"password","id":1,"text":5})"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.label); });

// The channel breaks after a first success, and each way of sending must then report it: the next
// chunk after an acknowledgement, the answer to a password, and a new generation. The
// acknowledgement is a valid one, so it does try to send a chunk and is not merely ignored.
TEST_F(HostSessionTest, AChannelThatBrokeIsReported) {
    ASSERT_TRUE(session_.Publish(ManyHosts("a")));
    broken_ = true;
    EXPECT_EQ(session_.OnMessage(Ack(1, 0)), Outcome::Broken);
    EXPECT_EQ(session_.OnMessage(PasswordCheck(1, "x")), Outcome::Broken);
    EXPECT_FALSE(session_.Publish(ManyHosts("b")));
}

}  // namespace
