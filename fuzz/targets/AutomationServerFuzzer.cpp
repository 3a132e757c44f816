// The automation channel's server side on any byte stream: the line framing of the real
// channel (ServeLines) with the real answers (AutomationDispatcher) over a browser object
// without a window. Every complete line gets exactly one well-formed answer, an over-long
// line drops the peer, and no address but the allowed ones reaches the browser object.
#include "FuzzSupport.h"
#include "browser/AutomationChannel.h"
#include "browser/AutomationDispatcher.h"
#include "browser/AutomationProtocol.h"
#include "browser/NavigationRules.h"
#include "support/RecordingBrowser.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace {

using palisar::fuzz::AsText;

// Reads from the input, writes to its own buffer: one end of a connection, buffered as a
// socket is (what it has waiting is its buffer plus what the input has left).
class Loopback : public QIODevice {
public:
    explicit Loopback(QByteArray input) : input_(std::move(input)) { open(QIODevice::ReadWrite); }
    QByteArray output;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return QIODevice::bytesAvailable() + (input_.size() - read_);
    }
    bool canReadLine() const override {
        return QIODevice::canReadLine() || input_.indexOf('\n', read_) >= 0;
    }

protected:
    qint64 readData(char* data, qint64 max) override {
        const qint64 n = std::min<qint64>(max, input_.size() - read_);
        if (n > 0) std::memcpy(data, input_.constData() + read_, static_cast<std::size_t>(n));
        read_ += n;
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override {
        output.append(data, size);
        return size;
    }

private:
    QByteArray input_;
    qint64 read_ = 0;
};

bool WellFormed(const QByteArray& answer) {
    if (answer.contains('\n') || answer.contains('\r')) return false;
    if (answer == "OK" || answer.startsWith("OK ")) return true;
    if (!answer.startsWith("ERR ") || answer.size() < 5 || answer.size() > 12) return false;
    for (char c : answer.mid(4))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto browser = platform::MakeComObject<testsupport::RecordingBrowser>();
    browser::automation::AutomationDispatcher dispatcher(
        browser.Get(), [](HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd) == 4242; });
    int answered = 0;
    Loopback device(input);
    const bool kept = browser::automation::ServeLines(
        device,
        [&](const QByteArray& request) {
            ++answered;
            QByteArray answer = dispatcher.Answer(request);
            FUZZ_CHECK(WellFormed(answer), "an answer that is none: " + answer.toStdString());
            return answer;
        },
        browser::automation::kMaxPendingOutputBytes);

    // One answer line per complete request line, up to the first line that is too long.
    int complete = 0;
    qsizetype start = 0;
    bool tooLong = false;
    for (qsizetype end; (end = input.indexOf('\n', start)) >= 0; start = end + 1) {
        if (end - start > browser::automation::kMaxLineBytes) {
            tooLong = true;
            break;
        }
        ++complete;
    }
    if (!tooLong && input.size() - start > browser::automation::kMaxLineBytes) tooLong = true;
    FUZZ_CHECK(kept == !tooLong, "the peer was kept or dropped against the line bound");
    FUZZ_CHECK(answered == complete, "answers " + std::to_string(answered) + " for " +
                                         std::to_string(complete) + " lines");
    FUZZ_CHECK(device.output.count('\n') == answered, "one line end per answer");
    for (const std::string& call : browser->calls) {
        if (call.rfind("Navigate ", 0) != 0) continue;
        const QUrl url = browser::UrlFromText(QString::fromUtf8(call.substr(9).c_str()));
        FUZZ_CHECK(browser::IsOpenableForOthers(url) && !browser::IsEngineDebugUrl(url),
                   "a forbidden address reached the browser: " + call);
    }
    return 0;
}
