// One-time process setup of libxml2 that every document relies on.
#pragma once

namespace platform::xml_detail {

// Initialises the parser once (thread-safe) and installs an external entity loader that
// refuses every request, so no parse ever reads a file or the network on a document's
// behalf. Safe to call from any thread, any number of times.
void EnsureLibXmlReady();

}  // namespace platform::xml_detail
