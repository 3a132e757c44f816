// Owning smart pointer for COM-shaped interfaces: one ComPtr holds exactly one reference
// and releases it on every path.
//
// Copying adds a reference; moving transfers it. Raw pointers enter either by sharing
// (`ComPtr<T>(p)` adds a reference, as CComPtr does) or by adoption (`ComPtr<T>::Adopt(p)`,
// for a reference the caller already owns, e.g. one returned by a factory). Out-parameters
// use Put(), which releases the current reference first, so `obj->GetThing(ptr.Put())`
// cannot leak. As<U>() queries for another interface through IidOf<U>().
//
// Not kept: implicit conversion to the raw pointer (use Get()), operator& (use Put()).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/Unknown.h"

namespace platform {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Shares: takes a reference of its own.
    explicit ComPtr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& other) : ComPtr(static_cast<T*>(other.Get())) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(ComPtr<U>&& other) noexcept : p_(other.Detach()) {}
    ~ComPtr() { Reset(); }

    // Copy and swap: a self-assignment swaps in a copy of the same pointer.
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
    ComPtr& operator=(const ComPtr& other) {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Takes over a reference the caller owns; no AddRef.
    [[nodiscard]] static ComPtr Adopt(T* p) {
        ComPtr result;
        result.p_ = p;
        return result;
    }
    // Replaces the held reference with an owned one (no AddRef), releasing the old one.
    void Attach(T* p) {
        T* old = std::exchange(p_, p);
        if (old) old->Release();
    }
    // Hands the reference to the caller, who must release it.
    [[nodiscard]] T* Detach() { return std::exchange(p_, nullptr); }

    void Reset() {
        if (T* old = std::exchange(p_, nullptr)) old->Release();
    }
    // For out-parameters: releases the current reference and exposes the slot.
    [[nodiscard]] T** Put() {
        Reset();
        return &p_;
    }
    [[nodiscard]] void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Gives the caller an added reference through `out` (which must be non-null).
    HRESULT CopyTo(T** out) const {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }
    HRESULT CopyTo(REFIID riid, void** out) const {
        if (!out) return E_POINTER;
        if (!p_) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return p_->QueryInterface(riid, out);
    }

    template <typename U>
    HRESULT As(ComPtr<U>* out) const {
        if (!out) return E_POINTER;
        if (!p_) {
            out->Reset();
            return E_NOINTERFACE;
        }
        return p_->QueryInterface(IidOf<U>(), out->PutVoid());
    }
    // Null when the object does not answer U.
    template <typename U>
    ComPtr<U> As() const {
        ComPtr<U> result;
        As(&result);
        return result;
    }

    void Swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }
    friend bool operator==(const ComPtr& a, const T* b) { return a.p_ == b; }

private:
    T* p_ = nullptr;
};

// Identity of two interface pointers, as the platform defines it: equal IUnknown answers.
bool IsSameObject(IUnknown* a, IUnknown* b);

}  // namespace platform
