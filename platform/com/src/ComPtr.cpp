/*
 * Tells whether two interface pointers belong to one COM object by comparing the IUnknown pointer
 * each answers, not their own addresses.
 */
#include "platform/ComPtr.h"

namespace platform {

bool IsSameObject(IUnknown* a, IUnknown* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    ComPtr<IUnknown> ua;
    ComPtr<IUnknown> ub;
    if (FAILED(a->QueryInterface(IID_IUnknown, ua.PutVoid()))) return false;
    if (FAILED(b->QueryInterface(IID_IUnknown, ub.PutVoid()))) return false;
    return ua.Get() == ub.Get();
}

}  // namespace platform
