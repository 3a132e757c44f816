/*
 * Assembles the block page as one string: a fixed head, the refused address, the sentence with the
 * reason, and a fixed tail with the Back button. The address and the sentence pass through Escaped
 * on their way in, while the constant parts are added as they stand. The wording of the reason
 * comes from BlockReasonText.
 */
#include "browser/BlockPage.h"

namespace browser {
namespace {

// Works in one pass over the input, so the ampersands it writes are not escaped again: "a&b<"
// becomes "a&amp;b&lt;".
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Nothing may be fetched for the page (no image, style sheet, font, frame or connection);
// its own style and its one script are inline.
constexpr char kHead[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; script-src 'unsafe-inline'; form-action 'none'; "
    "base-uri 'none'\">"
    "<title>Blocked by Palisar</title><style>"
    "body{font-family:sans-serif;margin:3em auto;max-width:40em;padding:0 1em;color:#222}"
    "h1{font-size:1.6em;color:#a11}"
    "#address{font-family:monospace;word-break:break-all;background:#f4f4f4;padding:.5em}"
    "button{font:inherit;padding:.3em 1.5em}"
    "</style></head><body><h1>Blocked by Palisar</h1>";

// The script follows the button because getElementById must find it already parsed. With fewer
// than two history entries there is nothing to go back to, so the button is disabled.
constexpr char kTail[] =
    "<p><button id=\"back\" type=\"button\" autofocus>Back</button></p><script>"
    "var back=document.getElementById('back');"
    "if(history.length<2)back.disabled=true;"
    "back.addEventListener('click',function(){history.back();});"
    "</script></body></html>";

}  // namespace

std::string BlockPageHtml(std::string_view address, const BlockExplanation& explanation) {
    std::string sentence = "This address was blocked by Palisar";
    if (explanation.reason != BlockReason::Unknown) sentence += ": " + BlockReasonText(explanation);
    sentence += '.';
    std::string page = kHead;
    page += "<p id=\"address\">" + Escaped(address) + "</p>";
    // The sentence can contain the host taken from the address, so it needs escaping too; the
    // page's policy lets inline script run.
    page += "<p id=\"reason\">" + Escaped(sentence) + "</p>";
    page += kTail;
    return page;
}

}  // namespace browser
