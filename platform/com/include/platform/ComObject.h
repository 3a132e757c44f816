// Base for implementing reference-counted COM-shaped objects.
//
//   class Sink final : public platform::ComObject<IDispatch> {
//   public:
//       ... IDispatch methods ...
//   private:
//       friend class platform::ComObject<IDispatch>;  // not needed: see below
//       ~Sink() override = default;                    // non-public: only Release deletes
//   };
//   platform::ComPtr<Sink> sink = platform::MakeComObject<Sink>(args...);
//
// ComObject implements IUnknown for the listed interfaces: an atomic reference count that
// starts at 1 (owned by the ComPtr that MakeComObject returns), Release deleting the object
// at zero, and QueryInterface answering IUnknown (through the first interface), each listed
// interface and each of its bases (`I::Base` chains), in the order listed. A derived class
// answers further identifiers by overriding QueryInterfaceExtra.
//
// Lifetime rules the types enforce: MakeComObject refuses a class whose destructor is
// public (static_assert), so an object can neither live on the stack nor be deleted by
// hand; objects reach callers only as ComPtr or as raw interface pointers with a reference.
#pragma once

#include <atomic>
#include <cassert>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/ComPtr.h"

namespace platform {

namespace detail {
template <typename I>
constexpr bool InterfaceChainHas(REFIID riid) {
    if (riid == I::kIid) return true;
    if constexpr (std::is_same_v<I, IUnknown>) {
        return false;
    } else {
        return InterfaceChainHas<typename I::Base>(riid);
    }
}
template <typename First, typename...>
struct FirstOf {
    using Type = First;
};
}  // namespace detail

template <typename... Interfaces>
class ComObject : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0, "a COM object implements at least one interface");
    using First = typename detail::FirstOf<Interfaces...>::Type;

public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        void* found = nullptr;
        if (riid == IID_IUnknown) {
            found = static_cast<IUnknown*>(static_cast<First*>(this));
        } else {
            ((found == nullptr && detail::InterfaceChainHas<Interfaces>(riid)
                  ? void(found = static_cast<Interfaces*>(this))
                  : void()),
             ...);
        }
        if (!found) return QueryInterfaceExtra(riid, ppvObject);
        AddRef();
        *ppvObject = found;
        return S_OK;
    }

    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() override {
        const ULONG before = refs_.fetch_sub(1, std::memory_order_acq_rel);
        assert(before != 0 && "released more often than referenced");
        if (before == 1) {
            delete this;
            return 0;
        }
        return before - 1;
    }

    // The raw IUnknown of this object (no reference added).
    IUnknown* GetUnknown() { return static_cast<IUnknown*>(static_cast<First*>(this)); }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

    // Called for identifiers the interface list does not answer. Set *ppvObject and AddRef
    // on success; leave it null and return E_NOINTERFACE otherwise.
    virtual HRESULT QueryInterfaceExtra(REFIID /*riid*/, void** /*ppvObject*/) {
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// Creates T with one reference, owned by the result.
template <typename T, typename... Args>
ComPtr<T> MakeComObject(Args&&... args) {
    static_assert(!std::is_destructible_v<T>,
                  "COM objects need a non-public destructor: only Release may delete them");
    return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace platform
