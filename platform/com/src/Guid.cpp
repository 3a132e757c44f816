/*
 * Formats GUIDs as braced upper-case text and builds the C-style conversion calls on the platform
 * namespace's formatter and parser.
 */
#include "platform/Guid.h"

#include <cstdio>
#include <cstring>

namespace platform {

std::string GuidToString(REFGUID g) {
    // 32 digits, 4 dashes and 2 braces make 38 characters; the NUL is the 39th.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                  static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return std::string(text, 38);
}

}  // namespace platform

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax) {
    if (!buffer || cchMax < 39) return 0;
    const std::string text = platform::GuidToString(guid);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    // The count includes the NUL, so success gives 39 and 0 can only mean failure.
    return static_cast<int>(text.size() + 1);
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (!text || !clsid) return E_POINTER;
    const std::optional<GUID> g = platform::GuidFromString(text);
    if (!g) {
        *clsid = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    *clsid = *g;
    return S_OK;
}

// Works like CLSIDFromString, but reports malformed text as E_INVALIDARG.
HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
    if (!text || !iid) return E_POINTER;
    const std::optional<GUID> g = platform::GuidFromString(text);
    if (!g) {
        *iid = GUID_NULL;
        return E_INVALIDARG;
    }
    *iid = *g;
    return S_OK;
}
