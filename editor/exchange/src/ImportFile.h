// Reading an import file whole, from the local disk only, within the import bound.
#pragma once

#include <string>

namespace quillet::exchange {

// The local path to hand to the readers: a relative name is anchored at "./", so a file
// called "http:x" is a file and not an address to fetch.
std::string LocalPath(const std::string& path);
bool ReadImportFile(const std::string& path, std::string& bytes);

}  // namespace quillet::exchange
