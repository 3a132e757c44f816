// The browser side the filter talks to: the IWebBrowser2 subset, IShellBrowser as a marker,
// connection points, and the DWebBrowserEvents2 dispatch identifiers.
//
// Kept from IWebBrowser2: get_HWND (the handle is given as HWND rather than the platform's
// SHANDLE_PTR, which only ever held one), get_Document, Quit, Navigate, put_Visible,
// get_Visible, GoHome, get_LocationURL; the platform's interface identifier. The browser
// object answers IDispatch through IWebBrowser2, so an event's pDisp compares with it.
// IShellBrowser has no methods: answering it is what marks a shell window.
// Connection points keep Advise / Unadvise / GetConnectionInterface; Advise gives
// CONNECT_E_CANNOTCONNECT when the sink lacks the event interface, Unadvise gives
// CONNECT_E_NOCONNECTION for an unknown cookie.
//
// DWebBrowserEvents2 is a dispinterface: the events arrive through the sink's
// IDispatch::Invoke with the DISPIDs below and their arguments in reverse order.
//   BeforeNavigate2 (pDisp VT_DISPATCH, URL, Flags, TargetFrameName, PostData, Headers:
//                    VT_VARIANT|VT_BYREF; Cancel VT_BOOL|VT_BYREF)
//   NewWindow2      (ppDisp VT_DISPATCH|VT_BYREF, Cancel VT_BOOL|VT_BYREF)
//   NavigateComplete2, DocumentComplete (pDisp VT_DISPATCH, URL VT_VARIANT|VT_BYREF)
//   OnQuit          (no arguments)
#pragma once

#include "platform/Dispatch.h"

struct IWebBrowser2 : IDispatch {
    using Base = IDispatch;
    static constexpr IID kIid = platform::GuidLiteral("{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}");

    virtual HRESULT get_HWND(HWND* pHWND) = 0;
    // The current document (answers IHTMLDocument2), or S_OK with null while there is none.
    virtual HRESULT get_Document(IDispatch** ppDisp) = 0;
    virtual HRESULT Quit() = 0;
    virtual HRESULT Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                             VARIANT* Headers) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL bVisible) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* pBool) = 0;
    virtual HRESULT GoHome() = 0;
    virtual HRESULT get_LocationURL(BSTR* LocationURL) = 0;

protected:
    ~IWebBrowser2() = default;
};

struct IShellBrowser : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{000214E2-0000-0000-C000-000000000046}");

protected:
    ~IShellBrowser() = default;
};

struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{B196B286-BAB4-101A-B69C-00AA00341D07}");

    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{B196B284-BAB4-101A-B69C-00AA00341D07}");

    // CONNECT_E_NOCONNECTION when the object has no such outgoing interface.
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

inline constexpr IID IID_IWebBrowser2 = IWebBrowser2::kIid;
inline constexpr IID IID_IShellBrowser = IShellBrowser::kIid;
inline constexpr IID IID_IConnectionPoint = IConnectionPoint::kIid;
inline constexpr IID IID_IConnectionPointContainer = IConnectionPointContainer::kIid;
inline constexpr IID DIID_DWebBrowserEvents2 =
    platform::GuidLiteral("{34A715A0-6587-11D0-924A-0020AFC7AC4D}");

constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
constexpr DISPID DISPID_NEWWINDOW2 = 251;
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
constexpr DISPID DISPID_ONQUIT = 253;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;
