/*
 * Describes the library's COM types in constant tables and answers type-info queries from them.
 * TypeInfo wraps one table entry as an ITypeInfo object, and Describe() goes the other way, from
 * such an object back to its entry. The count, type-info and name lookup functions take the entry
 * as an argument, so one implementation serves every described type.
 */
#include "filter/TypeLib.h"

#include "filter/ClassIds.h"
#include "platform/ComObject.h"
#include "platform/TextCase.h"
#include "platform/WebBrowser.h"

#include <array>

namespace filter {
namespace {

constexpr std::array<TypeMember, 5> kBrowserEvents = {{
    {"BeforeNavigate2", DISPID_BEFORENAVIGATE2},
    {"NewWindow2", DISPID_NEWWINDOW2},
    {"NavigateComplete2", DISPID_NAVIGATECOMPLETE2},
    {"OnQuit", DISPID_ONQUIT},
    {"DocumentComplete", DISPID_DOCUMENTCOMPLETE},
}};

// The order matters: IMainType() and MainClassType() pick their entries by position.
const std::array<TypeDescription, 2> kTypes = {{
    {IID_IMain, "IMain", "IMain Interface", TypeKind::Dispatch, {}},
    {CLSID_Main, "Main", "Main Class", TypeKind::CoClass, {}},
}};

const TypeDescription kBrowserEventsType = {DIID_DWebBrowserEvents2, "DWebBrowserEvents2",
                                            "Web Browser Control events interface",
                                            TypeKind::DispInterface, kBrowserEvents};

const TypeLibrary kLibrary = {
    LIBID_PALISARLib, "PALISARLib", "Palisar 1.0 Type Library", 1, 0, kTypes};

}  // namespace

class TypeInfo final : public platform::ComObject<ITypeInfo> {
public:
    explicit TypeInfo(const TypeDescription& type) : type_(type) {}
    const TypeDescription& Description() const { return type_; }

    HRESULT QueryInterfaceExtra(REFIID riid, void** result) override {
        // Lets Describe() recognise its own objects without RTTI across modules.
        if (riid == kSelfIid) {
            AddRef();
            *result = this;
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    static constexpr IID kSelfIid = platform::GuidLiteral("{6E1B7C0A-5D2F-4F7B-9A51-3C8E2D0B4A16}");

private:
    ~TypeInfo() override = default;
    // Held by reference, not copied, so the description must outlive the object; the tables here
    // do, being static.
    const TypeDescription& type_;
};

const TypeLibrary& PalisarTypeLibrary() { return kLibrary; }
const TypeDescription& IMainType() { return kTypes[0]; }
const TypeDescription& MainClassType() { return kTypes[1]; }
const TypeDescription& BrowserEventsType() { return kBrowserEventsType; }

HRESULT MakeTypeInfo(const TypeDescription& type, ITypeInfo** result) {
    if (!result) return E_POINTER;
    *result = platform::MakeComObject<TypeInfo>(type).Detach();
    return S_OK;
}

const TypeDescription* Describe(ITypeInfo* info) {
    if (!info) return nullptr;
    void* self = nullptr;
    if (FAILED(info->QueryInterface(TypeInfo::kSelfIid, &self))) return nullptr;
    // Valid only because QueryInterfaceExtra stores a TypeInfo pointer under this id, not one to a
    // base.
    auto* typeInfo = static_cast<TypeInfo*>(self);
    const TypeDescription* description = &typeInfo->Description();
    // Balances the AddRef made by the query; the description lives outside the object, so its
    // pointer survives this.
    typeInfo->Release();
    return description;
}

HRESULT TypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT TypeInfoFor(const TypeDescription& type, UINT index, ITypeInfo** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // Matches the count of 1 from TypeInfoCount; the result is already null by now.
    if (index != 0) return DISP_E_BADINDEX;
    return MakeTypeInfo(type, result);
}

// A single failed name makes the whole call return DISP_E_UNKNOWNNAME, yet the ids found are still
// filled in. With the browser events, "onquit" plus one parameter name gives DISPID_ONQUIT, then
// DISPID_UNKNOWN, and the error. A count of 0 succeeds even with null arrays.
HRESULT IdsOfNamesFor(const TypeDescription& type, LPOLESTR* names, UINT count, DISPID* ids) {
    if (count > 0 && (!names || !ids)) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        // Only the first name is a member; the rest would name its parameters, which none
        // of these members publishes.
        if (i == 0 && names[0]) {
            for (const TypeMember& member : type.members) {
                if (platform::EqualNoCase(member.name, names[0])) ids[0] = member.id;
            }
        }
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

}  // namespace filter
