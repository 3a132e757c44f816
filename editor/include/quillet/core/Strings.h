// Quillet's string table and the other fixed texts its rules show. The texts are the
// program's own and stand exactly as its users have always seen them, odd spacing and
// spelling included. Text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::core {

// The string with this id (the string table and the command prompts, which are keyed by
// their command's id), or nullptr when there is none.
const char* LoadEditorString(std::uint32_t id);

// The string with this id, its first "%s" replaced by `argument` (the format strings of the
// table take one text each); empty for an id without a string.
std::string FormatEditorString(std::uint32_t id, std::string_view argument);

// Message box texts that are no string resources.
inline constexpr char kErrorWritingFile[] = "Error writing file!\n";
inline constexpr char kErrorLoadingFile[] = "Error loading file!\n";
inline constexpr char kInvalidResource[] = "Invalid resource";

// The file dialogs' filters, in the window kit's form.
inline constexpr char kXmlFilter[] = "XML Files (*.xml)";
inline constexpr char kHtmlFilter[] = "HTML Document(*.htm;*.html;*.shtml;*.shtm)";
inline constexpr char kTextFilter[] = "Text Files(*.txt)";

}  // namespace quillet::core
