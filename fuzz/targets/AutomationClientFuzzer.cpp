// The automation client's reading of answer lines: any line is an answer or a failure,
// never a success it was not; the answers the server writes read back as written.
#include "FuzzSupport.h"
#include "browser/AutomationProtocol.h"

namespace {

using browser::automation::ErrorAnswer;
using browser::automation::OkAnswer;
using browser::automation::ParseAnswer;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::string_view piece : palisar::fuzz::SplitLines(palisar::fuzz::AsText(data, size))) {
        const QByteArray line(piece.data(), static_cast<qsizetype>(piece.size()));
        QByteArray value = "untouched";
        const HRESULT hr = ParseAnswer(line, &value);
        if (SUCCEEDED(hr)) {
            FUZZ_CHECK(hr == S_OK && (line == "OK" || line.startsWith("OK ")),
                       "a success read from " + line.toStdString());
            FUZZ_CHECK(value == (line.size() > 3 ? line.mid(3) : QByteArray()), "the value");
        } else {
            FUZZ_CHECK(value == "untouched", "a failure set the value");
            FUZZ_CHECK(hr == E_FAIL || line.startsWith("ERR "), "a code from no ERR answer");
        }
        // What the server writes comes back as it was.
        QByteArray back;
        FUZZ_CHECK(ParseAnswer(OkAnswer(line), &back) == S_OK && back == line, "OK round trip");
        std::uint32_t bits = 2166136261u;
        for (char c : line) bits = (bits ^ static_cast<unsigned char>(c)) * 16777619u;
        const auto code = static_cast<HRESULT>(bits | 0x80000000u);
        FUZZ_CHECK(ParseAnswer(ErrorAnswer(code)) == code, "ERR round trip");
    }
    return 0;
}
