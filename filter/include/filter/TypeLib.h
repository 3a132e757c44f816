// The least type library the filter needs: PALISARLib 1.0 with the dual interface IMain (no
// methods of its own) and the class Main, plus the browser's event interface that the
// browser sinks describe themselves by. Type information is a table in the library rather
// than a compiled resource; IDispatch::GetTypeInfo hands out a TypeInfo over one entry, and
// GetIDsOfNames is answered from its members.
#pragma once

#include "platform/Dispatch.h"

#include <span>
#include <string_view>

namespace filter {

// The platform's "no such type info index".
inline constexpr HRESULT DISP_E_BADINDEX = platform::detail::Hr(0x8002000Bu);

enum class TypeKind { Dispatch, CoClass, DispInterface };

struct TypeMember {
    std::string_view name;
    DISPID id;
};

struct TypeDescription {
    GUID guid;
    std::string_view name;
    std::string_view documentation;
    TypeKind kind;
    std::span<const TypeMember> members;
};

struct TypeLibrary {
    GUID guid;
    std::string_view name;
    std::string_view documentation;
    WORD majorVersion;
    WORD minorVersion;
    std::span<const TypeDescription> types;
};

const TypeLibrary& PalisarTypeLibrary();
const TypeDescription& IMainType();
const TypeDescription& MainClassType();
// DWebBrowserEvents2 as the sinks answer it (the browser's own type library describes it;
// the sinks carry the members they handle).
const TypeDescription& BrowserEventsType();

// An ITypeInfo over one description. ITypeInfo has no methods on this platform, so callers
// inside the library reach the description through Describe().
class TypeInfo;
HRESULT MakeTypeInfo(const TypeDescription& type, ITypeInfo** result);
// The description behind an ITypeInfo made by MakeTypeInfo, or null.
const TypeDescription* Describe(ITypeInfo* info);

// IDispatch's type methods for an object described by `type`.
HRESULT TypeInfoCount(UINT* count);
HRESULT TypeInfoFor(const TypeDescription& type, UINT index, ITypeInfo** result);
HRESULT IdsOfNamesFor(const TypeDescription& type, LPOLESTR* names, UINT count, DISPID* ids);

}  // namespace filter
