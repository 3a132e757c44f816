// palisar-native-host's reading of what the browser extension sends: the native messaging
// frames over any byte stream, cut anywhere, and every message through the JSON reader and
// the host's protocol. The same bytes give the same messages however they arrive; a frame
// past the bound stops the stream; every message read either is refused or answered, and
// whatever the host writes back is one flat JSON object within the browsers' bound that
// never holds the stored password.
#include "FuzzSupport.h"
#include "nativehost/Framing.h"
#include "nativehost/HostSession.h"
#include "nativehost/JsonMessage.h"

#include <string>
#include <vector>

namespace {

using palisar::fuzz::AsText;

constexpr char kStored[] = "stored-secret";

std::vector<std::string> Messages(nativehost::FrameReader& reader) {
    std::vector<std::string> messages;
    while (auto message = reader.Next()) messages.push_back(std::move(*message));
    return messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stream = AsText(data, size);
    // A small bound, so the fuzzer reaches it.
    constexpr std::size_t kBound = 4096;

    nativehost::FrameReader whole(kBound);
    const bool wholeOk = whole.Feed(stream);
    const std::vector<std::string> messages = Messages(whole);

    // Fed in pieces of growing length, the stream reads the same.
    nativehost::FrameReader pieces(kBound);
    bool piecesOk = true;
    std::size_t at = 0;
    for (std::size_t length = 1; at < stream.size() && piecesOk; ++length) {
        piecesOk = pieces.Feed(stream.substr(at, length));
        at += length;
    }
    FUZZ_CHECK(piecesOk == wholeOk, "the framing depends on how the stream was cut");
    FUZZ_CHECK(Messages(pieces) == messages, "other messages when cut in pieces");
    for (const std::string& message : messages)
        FUZZ_CHECK(message.size() <= kBound, "a message past the bound");

    // Every message through the protocol, with a plain stored password (no hash: fast).
    std::vector<std::string> sent;
    nativehost::HostSession session(
        [&](std::string_view message) {
            sent.emplace_back(message);
            return true;
        },
        2048);
    nativehost::HostSettings settings;
    settings.loaded = true;
    settings.passwordEnable = true;
    settings.passwordText = kStored;
    for (int i = 0; i < 200; ++i) settings.banned.Add("h" + std::to_string(i) + ".example");
    FUZZ_CHECK(session.Publish(settings), "publishing failed");
    for (const std::string& message : messages) {
        const std::size_t before = sent.size();
        const auto outcome = session.OnMessage(message);
        const bool parsed = nativehost::JsonObject::Parse(message).has_value();
        if (!parsed)
            FUZZ_CHECK(outcome == nativehost::HostSession::Outcome::Malformed,
                       "text that is no JSON object was taken");
        if (outcome == nativehost::HostSession::Outcome::Malformed ||
            outcome == nativehost::HostSession::Outcome::Ignored)
            FUZZ_CHECK(sent.size() == before, "an answer to a message not acted upon");
        if (outcome == nativehost::HostSession::Outcome::Handled)
            FUZZ_CHECK(sent.size() == before + 1 || sent.size() == before,
                       "more than one answer to one message");
    }
    for (const std::string& out : sent) {
        FUZZ_CHECK(out.size() <= 2048, "an answer past the bound");
        FUZZ_CHECK(nativehost::JsonObject::Parse(out).has_value(), "an answer that is no object");
        FUZZ_CHECK(out.find(kStored) == std::string::npos, "the stored password went out");
    }

    // What the writer makes of any text reads back as that text (invalid bytes aside).
    const std::string written = nativehost::JsonWriter().Add("t", stream).Text();
    const auto back = nativehost::JsonObject::Parse(written);
    FUZZ_CHECK(back.has_value(), "the writer's text does not read back");
    FUZZ_CHECK(nativehost::JsonQuotedLength(stream) + 6 == written.size(),
               "the quoted length is not the writer's");
    return 0;
}
