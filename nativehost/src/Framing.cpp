/*
 * Turns a message into a frame, four length bytes followed by the text, and turns a byte stream
 * cut at arbitrary points back into messages. Feed collects header and body across calls and
 * queues what is complete; Next hands the queue out in order of arrival. A length above max_ stops
 * the reader for good, since the start of the next frame is then unknown.
 */
#include "nativehost/Framing.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace nativehost {

std::string Frame(std::string_view message) {
    assert(message.size() <= kMaxOutgoingMessage);
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string frame(sizeof length, '\0');
    std::memcpy(frame.data(), &length, sizeof length);  // the machine's byte order
    frame.append(message);
    return frame;
}

bool FrameReader::Feed(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        if (!expected_) {
            // With 3 header bytes held and 10 arriving, this takes 1 and leaves 9 for the body.
            const std::size_t take = std::min(sizeof(std::uint32_t) - header_.size(), bytes.size());
            header_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (header_.size() < sizeof(std::uint32_t)) break;
            std::uint32_t length = 0;
            std::memcpy(&length, header_.data(), sizeof length);
            header_.clear();
            // Checked before the reserve below, so an oversized length allocates nothing.
            if (length > max_) {
                failed_ = true;
                break;
            }
            if (length == 0) {
                ready_.emplace_back();
                continue;
            }
            expected_ = length;
            body_.clear();
            body_.reserve(length);
        }
        const std::size_t take = std::min<std::size_t>(*expected_ - body_.size(), bytes.size());
        body_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (body_.size() == *expected_) {
            ready_.push_back(std::move(body_));
            body_ = std::string();
            expected_.reset();
        }
    }
    return !failed_;
}

std::optional<std::string> FrameReader::Next() {
    if (ready_.empty()) return std::nullopt;
    std::string message = std::move(ready_.front());
    ready_.pop_front();
    return message;
}

}  // namespace nativehost
