#include "nativehost/HostSession.h"

#include "config/PasswordHash.h"
#include "nativehost/Framing.h"
#include "nativehost/JsonMessage.h"
#include "platform/Utf8.h"

namespace nativehost {
namespace {

// The password dialog reads its edit box into 260 bytes.
constexpr std::size_t kTypedPasswordBytes = 259;
// Numbers the extension sends stay exact in a JSON number (a double).
constexpr std::int64_t kMaxExactInteger = (std::int64_t{1} << 53) - 1;

}  // namespace

std::string_view TypedPassword(std::string_view text) {
    if (text.size() <= kTypedPasswordBytes) return text;
    std::size_t n = kTypedPasswordBytes;
    // Back to the start of the character that the cut falls into, and drop it unless whole.
    std::size_t start = n;
    while (start > 0 && platform::utf8::IsContinuation(static_cast<unsigned char>(text[start])))
        --start;
    if (start < n || platform::utf8::IsContinuation(static_cast<unsigned char>(text[n]))) n = start;
    return text.substr(0, n);
}

HostSession::HostSession(Sender sender, std::size_t maxMessage, std::size_t inFlight)
    : sender_(std::move(sender)),
      maxMessage_(maxMessage ? maxMessage : kMaxOutgoingMessage),
      inFlight_(inFlight ? inFlight : 1) {}

bool HostSession::Loading() { return sender_(R"({"type":"loading"})"); }

bool HostSession::Publish(const HostSettings& settings) {
    storedPassword_ = settings.passwordText;
    ++generation_;
    platform::Result<std::vector<std::string>> messages =
        SettingsMessages(generation_, SettingsPayload(settings), maxMessage_);
    if (!messages) {
        // Cannot happen with hosts (a line is far shorter than a message); the extension
        // then restricts nothing and says why, as for a document that did not load.
        HostSettings failed;
        failed.error = messages.error().Message();
        messages = SettingsMessages(generation_, SettingsPayload(failed), maxMessage_);
        if (!messages) return false;
    }
    chunks_ = std::move(messages).value();
    sent_ = 0;
    acknowledged_ = 0;
    return SendMore();
}

bool HostSession::SendMore() {
    while (sent_ < chunks_.size() && sent_ - acknowledged_ < inFlight_) {
        if (!sender_(chunks_[sent_++])) return false;
    }
    return true;
}

HostSession::Outcome HostSession::OnMessage(std::string_view text) {
    const std::optional<JsonObject> message = JsonObject::Parse(text);
    if (!message) return Outcome::Malformed;
    const std::optional<std::string> type = message->String("type");
    if (!type) return Outcome::Malformed;

    if (*type == "ack") {
        const auto generation = message->Integer("generation", 0, kMaxExactInteger);
        const auto chunk = message->Integer("chunk", 0, kMaxExactInteger);
        if (!generation || !chunk) return Outcome::Malformed;
        // Only the oldest chunk in flight of the current generation moves the sending on.
        if (*generation != generation_ || acknowledged_ == sent_ ||
            static_cast<std::size_t>(*chunk) != acknowledged_)
            return Outcome::Ignored;
        ++acknowledged_;
        return SendMore() ? Outcome::Handled : Outcome::Broken;
    }

    if (*type == "password") {
        const auto id = message->Integer("id", 0, kMaxExactInteger);
        const std::optional<std::string> typed = message->String("text");
        if (!id || !typed) return Outcome::Malformed;
        const std::string_view password = TypedPassword(*typed);
        const bool ok = !password.empty() && config::CheckPassword(password, storedPassword_);
        const std::string answer =
            JsonWriter().Add("type", "password").Add("id", *id).Add("ok", ok).Text();
        return sender_(answer) ? Outcome::Handled : Outcome::Broken;
    }
    return Outcome::Malformed;
}

}  // namespace nativehost
