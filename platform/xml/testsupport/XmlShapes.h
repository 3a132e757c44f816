// Shapes of settings documents that stress the XML service's load: the default document
// with one feature repeated until the text is as long as asked. Every load of any of them
// must take time linear in its size, and either load (keeping every required path) or be
// refused with the cause given. The unit tests load each at a few MiB, the benchmark at
// 1, 10 and 64 MiB (the cap), and the XML fuzz target starts from small ones.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace testsupport {

struct XmlShape {
    const char* name;
    // The document (the default settings document's text) with the feature repeated while
    // the whole stays within bytes. bytes is at least twice the document's size.
    std::string (*make)(std::string_view document, std::size_t bytes);
    // nullptr when the text loads and holds every required path; else a part of the
    // cause the load gives.
    const char* refusal;
};

std::span<const XmlShape> XmlShapes();

}  // namespace testsupport
