#include "SafeParse.h"

#include "TextScan.h"
#include "TreeCheck.h"

#include "platform/DocumentFetch.h"

#include <pugixml.hpp>

namespace platform::xml_detail {
namespace {

// The parser is asked for every node kind, so that nothing is skipped unseen, and for no
// conversion: references and line ends are left to CheckTree and DecodeTree, and a parse in
// place then changes nothing but the NUL it writes after each name and value (TextScan.h).
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_doctype |
                                   pugi::parse_fragment;

constexpr const char* kUnexpectedEnd = "unexpected end of document";

std::string Describe(pugi::xml_parse_status status, std::string_view text, std::size_t offset) {
    switch (status) {
        case pugi::status_end_element_mismatch: {
            // At an end tag: name it; elsewhere the text ended with an element open.
            if (offset >= 2 && offset < text.size() && text[offset - 1] == '/') {
                std::size_t end = offset;
                while (end < text.size() && text[end] != '>' && text[end] != '\0' &&
                       text[end] != ' ' && text[end] != '\t' && text[end] != '\n' &&
                       text[end] != '\r') {
                    ++end;
                }
                return "mismatched tag </" + std::string(text.substr(offset, end - offset)) + ">";
            }
            return kUnexpectedEnd;
        }
        case pugi::status_unrecognized_tag:
            return "unrecognised markup";
        case pugi::status_bad_pi:
            return "malformed processing instruction or declaration";
        case pugi::status_bad_comment:
            return "malformed comment";
        case pugi::status_bad_cdata:
            return "malformed CDATA section";
        case pugi::status_bad_pcdata:
            return "malformed text";
        case pugi::status_bad_start_element:
            return "malformed start tag";
        case pugi::status_bad_attribute:
            return "malformed attribute";
        case pugi::status_bad_end_element:
            return "malformed end tag";
        default:
            return "not well-formed";
    }
}

}  // namespace

ParsedDocument::ParsedDocument() = default;
ParsedDocument::~ParsedDocument() = default;
ParsedDocument::ParsedDocument(ParsedDocument&&) noexcept = default;
ParsedDocument& ParsedDocument::operator=(ParsedDocument&&) noexcept = default;

Result<ParsedDocument> ParseUntrusted(std::string bytes, DeclaredEncoding encoding,
                                      std::size_t maxBytes) {
    if (bytes.size() > maxBytes) return Unexpected(ErrorKind::TooLarge, LargerThan(maxBytes));
    if (auto converted = ConvertToUtf8(bytes, encoding); !converted) {
        return Unexpected(std::move(converted).error());
    }
    // Offsets are kept in 31 bits; a converted text may have grown past the limit.
    if (bytes.size() > maxBytes * 2 || bytes.size() >= (1u << 31)) {
        return Unexpected(ErrorKind::TooLarge, LargerThan(maxBytes));
    }
    auto facts = ScanDocumentText(bytes);
    if (!facts) return Unexpected(std::move(facts).error());

    ParsedDocument parsed;
    parsed.tree = std::make_unique<pugi::xml_document>();
    parsed.buffer = std::make_unique<std::string>(std::move(bytes));
    std::string& buffer = *parsed.buffer;
    // Whitespace-only text is kept only where it may be content: as the whole text of an
    // element (a leaf keeps its blanks). When comments, CDATA sections or processing
    // instructions split the text of an element, every blank run is kept and CheckTree
    // removes those beside elements.
    const unsigned blanks =
        facts->markupDeclarations ? pugi::parse_ws_pcdata : pugi::parse_ws_pcdata_single;
    // The size includes the string's terminating NUL: the parser overwrites the last byte
    // it is given with one, and this way that byte is no character of the text.
    const pugi::xml_parse_result result = parsed.tree->load_buffer_inplace(
        buffer.data(), buffer.size() + 1, kParseOptions | blanks, pugi::encoding_utf8);
    if (result.status == pugi::status_out_of_memory) {
        return Unexpected(ErrorKind::Io, "out of memory");
    }
    if (result.status == pugi::status_bad_doctype) {
        // Its "<" may carry the NUL that ends a text before it.
        const std::size_t at = buffer.find("!DOCTYPE");
        return Unexpected(ErrorKind::Refused,
                          DescribePosition(buffer, at == std::string::npos || at == 0 ? 0 : at - 1,
                                           facts->breaksAfterNames) +
                              ": document type declarations are not accepted");
    }
    if (!result) {
        auto offset = static_cast<std::size_t>(result.offset);
        const std::string what = Describe(result.status, buffer, offset);
        // The parser points at the last character when the text ends too soon; the fault
        // is where it ends.
        if (what == kUnexpectedEnd) offset = buffer.size();
        return Unexpected(ErrorKind::Malformed,
                          DescribePosition(buffer, offset, facts->breaksAfterNames) + ": " + what);
    }
    auto checked = CheckTree(*parsed.tree, buffer, *facts);
    if (!checked) return Unexpected(std::move(checked).error());
    if (*checked) DecodeTree(*parsed.tree);
    return parsed;
}

}  // namespace platform::xml_detail
