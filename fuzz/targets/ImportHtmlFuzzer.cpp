// The Html site list import reader on any bytes (see ImportReaderCheck.h).
#include "ImportReaderCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    palisar::fuzz::CheckImportReader(quillet::exchange::ParseHtmlSiteList,
                                     palisar::fuzz::AsText(data, size));
    return 0;
}
