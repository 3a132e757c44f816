// The host's side of the extension's protocol, without the streams: what it sends when
// settings are loaded or a reload begins, and how it answers each message from the
// extension. The program (HostProgram.h) feeds it the messages it reads and writes what it
// sends; the tests drive it directly.
//
// Host to extension:
//   {"type":"loading"}                          a reload began: restrict nothing until
//                                               the next settings arrive, as the filter
//                                               does while it loads
//   {"type":"settings","generation":G,"chunk":I,"chunks":N,"data":"..."}
//                                               one chunk of settings (HostSettings.h)
//   {"type":"password","id":K,"ok":true|false}  the answer to a password check
// Extension to host:
//   {"type":"ack","generation":G,"chunk":I}     chunk I of generation G has been taken
//                                               (in order: only the oldest chunk in
//                                               flight counts)
//   {"type":"password","id":K,"text":"..."}     does this typed password match?
//
// At most kChunksInFlight chunks are unacknowledged at a time: each acknowledgement of the
// oldest lets the next one go, so the browser reads the next chunks while the extension
// takes one in, the pipe and the browser never hold more than a few messages of settings,
// and a slow extension slows the sending instead of filling memory. New settings replace
// any generation still being sent, which is then never finished. The host never answers a
// question per request: every decision is the extension's, from the settings.
#pragma once

#include "nativehost/HostSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nativehost {

class HostSession {
public:
    // Writes one message to the extension; false when the channel is gone.
    using Sender = std::function<bool(std::string_view message)>;

    enum class Outcome {
        Handled,    // a message of the protocol, acted upon
        Ignored,    // of the protocol, but stale (an acknowledgement of an older chunk)
        Malformed,  // not a message of the protocol
        Broken,     // the answer could not be written
    };

    // Chunks sent before the first is acknowledged.
    static constexpr std::size_t kChunksInFlight = 4;

    explicit HostSession(Sender sender, std::size_t maxMessage = 0,
                         std::size_t inFlight = kChunksInFlight);

    // A reload began.
    bool Loading();
    // New settings, sent as the next generation from its first chunk.
    bool Publish(const HostSettings& settings);
    Outcome OnMessage(std::string_view text);

    std::int64_t Generation() const { return generation_; }
    // Chunks of the current generation not yet acknowledged.
    std::size_t ChunksLeft() const { return chunks_.size() - acknowledged_; }
    // The stored password of the last settings, for the checks (and the next load).
    const std::string& StoredPassword() const { return storedPassword_; }

private:
    // Sends chunks until kChunksInFlight are unacknowledged or none is left.
    bool SendMore();

    Sender sender_;
    std::size_t maxMessage_;
    std::size_t inFlight_;
    std::int64_t generation_ = 0;
    std::vector<std::string> chunks_;
    std::size_t sent_ = 0;          // chunks written
    std::size_t acknowledged_ = 0;  // chunks the extension has taken
    std::string storedPassword_;
};

// The typed text as the password dialog reads it: at most 259 bytes, never a cut character.
std::string_view TypedPassword(std::string_view text);

}  // namespace nativehost
