// The built-in default settings document, as the editor's string resource 61403 holds it.
#pragma once

#include <string_view>

namespace config {

inline constexpr unsigned kDefaultDocumentResourceId = 61403;
// The resource was read into a buffer of this size; the text must stay below it.
inline constexpr unsigned kDefaultDocumentBufferBytes = 1024;

std::string_view DefaultDocumentText();

}  // namespace config
