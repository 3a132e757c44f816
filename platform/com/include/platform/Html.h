// The page the filter hooks: IHTMLDocument2, IHTMLElement and IHTMLWindow2 subsets.
//
// Kept: the platform's identifiers and these members: document body, readyState
// ("uninitialized", "loading", "interactive", "complete"), onreadystatechange, parent
// window; element insertAdjacentHTML ("beforeBegin", "afterBegin", "beforeEnd",
// "afterEnd", case-insensitive); window onload and onbeforeunload.
// An event property takes a VARIANT holding VT_DISPATCH (the handler, whose Invoke runs with
// DISPID_VALUE when the event fires) or VT_NULL (no handler); setting one replaces the
// page's own handler.
#pragma once

#include "platform/Dispatch.h"

struct IHTMLElement : IDispatch {
    using Base = IDispatch;
    static constexpr IID kIid = platform::GuidLiteral("{3050F1FF-98B5-11CF-BB82-00AA00BDCE0B}");

    virtual HRESULT insertAdjacentHTML(BSTR where, BSTR html) = 0;

protected:
    ~IHTMLElement() = default;
};

struct IHTMLWindow2 : IDispatch {
    using Base = IDispatch;
    static constexpr IID kIid = platform::GuidLiteral("{332C4427-26CB-11D0-B483-00C04FD90119}");

    virtual HRESULT put_onload(VARIANT v) = 0;
    virtual HRESULT put_onbeforeunload(VARIANT v) = 0;

protected:
    ~IHTMLWindow2() = default;
};

struct IHTMLDocument2 : IDispatch {
    using Base = IDispatch;
    static constexpr IID kIid = platform::GuidLiteral("{332C4425-26CB-11D0-B483-00C04FD90119}");

    // S_OK with null while the document has no body yet.
    virtual HRESULT get_body(IHTMLElement** p) = 0;
    virtual HRESULT get_readyState(BSTR* p) = 0;
    virtual HRESULT put_onreadystatechange(VARIANT v) = 0;
    virtual HRESULT get_parentWindow(IHTMLWindow2** p) = 0;

protected:
    ~IHTMLDocument2() = default;
};

inline constexpr IID IID_IHTMLElement = IHTMLElement::kIid;
inline constexpr IID IID_IHTMLWindow2 = IHTMLWindow2::kIid;
inline constexpr IID IID_IHTMLDocument2 = IHTMLDocument2::kIid;
