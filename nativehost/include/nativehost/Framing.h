// The framing of native messaging, the channel between a browser extension and this
// program over its standard input and output: every message is a 32-bit length in the
// machine's byte order followed by that many bytes of UTF-8 JSON.
//
// The browsers refuse a message from the host longer than 1 MiB, and the extension sends
// only small ones (acknowledgements, a typed password), so a frame announcing more than
// the reader's bound breaks the stream: the reader fails for good, as a peer whose framing
// is off can never be read in step again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace nativehost {

// The longest message the browsers take from a host (Chromium and Firefox alike).
inline constexpr std::size_t kMaxOutgoingMessage = std::size_t{1024} * 1024;
// The longest message this host reads from the extension.
inline constexpr std::size_t kMaxIncomingMessage = std::size_t{64} * 1024;

// The message with its length in front; the message must not pass kMaxOutgoingMessage.
std::string Frame(std::string_view message);

// Cuts a byte stream into messages as they arrive, in any pieces.
class FrameReader {
public:
    explicit FrameReader(std::size_t maxMessage = kMaxIncomingMessage) : max_(maxMessage) {}

    // Takes the next bytes of the stream. False once a frame announced more than the bound
    // (the bytes are then ignored, also on later calls).
    bool Feed(std::string_view bytes);
    // The oldest whole message not taken yet.
    std::optional<std::string> Next();

    bool Failed() const { return failed_; }
    // Whether a frame has begun and not ended: the stream ending now cuts it off.
    bool InsideFrame() const { return !header_.empty() || expected_.has_value(); }

private:
    std::size_t max_;
    bool failed_ = false;
    std::string header_;                     // the length bytes read so far
    std::optional<std::uint32_t> expected_;  // the length of the message being read
    std::string body_;
    std::deque<std::string> ready_;
};

}  // namespace nativehost
