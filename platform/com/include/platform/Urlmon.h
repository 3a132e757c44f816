// The request layer (urlmon) as a namespace handler sees it: the internet session, the
// pluggable protocol interfaces, bind information and URL comparison.
//
// Kept: the platform's interface identifiers and method signatures; BINDINFO with the
// fields below and ReleaseBindInfo; the flags the system tests. The session itself is
// obtained through CoInternetGetSession, which the host provides (platform/InternetSession.h
// in platform_host).
//
// BINDINFO sizing: a caller sets cbSize to the size of the structure it knows (the filter
// passes 84, the platform's first published layout); a provider fills every field and
// treats any cbSize of at least 84 as a request for the bind flags and the fields here.
// Strings in it are CoTaskMemAlloc'ed UTF-8 owned by the caller after GetBindInfo, pUnk a
// reference owned by the caller; ReleaseBindInfo frees them and clears the structure but
// keeps cbSize.
//
// Not kept: storage media, security attributes, IInternetSession's other methods (the
// session's options, MIME filters, URL caching).
#pragma once

#include "platform/OleInterfaces.h"

constexpr DWORD BINDF_ASYNCHRONOUS = 0x00000001;
constexpr DWORD BINDF_ASYNCSTORAGE = 0x00000002;
constexpr DWORD BINDF_PULLDATA = 0x00000080;
constexpr DWORD BINDF_NO_UI = 0x00000800;
constexpr DWORD BINDF_DIRECT_READ = 0x00020000;

constexpr DWORD PI_PARSE_URL = 0x00000001;
constexpr DWORD PI_FILTER_MODE = 0x00000002;
constexpr DWORD PI_FORCE_ASYNC = 0x00000004;

constexpr ULONG BINDINFO_FIRST_LAYOUT_SIZE = 84;

constexpr DWORD BINDVERB_GET = 0;
constexpr DWORD BINDVERB_POST = 1;

struct BINDINFO {
    ULONG cbSize;
    LPWSTR szExtraInfo;
    DWORD grfBindInfoF;
    DWORD dwBindVerb;
    LPWSTR szCustomVerb;
    DWORD cbstgmedData;
    DWORD dwOptions;
    DWORD dwOptionsFlags;
    DWORD dwCodePage;
    IID iid;
    IUnknown* pUnk;
    DWORD dwReserved;
};

// Frees szExtraInfo and szCustomVerb, releases pUnk, zeroes the rest except cbSize.
void ReleaseBindInfo(BINDINFO* pbindinfo);

struct PROTOCOLDATA {
    DWORD grfFlags;
    DWORD dwState;
    LPVOID pData;
    ULONG cbData;
};

struct IInternetBindInfo : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{79EAC9E1-BAF9-11CE-8C82-00AA004BA90B}");

    virtual HRESULT GetBindInfo(DWORD* grfBINDF, BINDINFO* pbindinfo) = 0;
    virtual HRESULT GetBindString(ULONG ulStringType, LPOLESTR* ppwzStr, ULONG cEl,
                                  ULONG* pcElFetched) = 0;

protected:
    ~IInternetBindInfo() = default;
};

struct IInternetProtocolSink : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{79EAC9E5-BAF9-11CE-8C82-00AA004BA90B}");

    virtual HRESULT Switch(PROTOCOLDATA* pProtocolData) = 0;
    virtual HRESULT ReportProgress(ULONG ulStatusCode, LPCWSTR szStatusText) = 0;
    virtual HRESULT ReportData(DWORD grfBSCF, ULONG ulProgress, ULONG ulProgressMax) = 0;
    virtual HRESULT ReportResult(HRESULT hrResult, DWORD dwError, LPCWSTR szResult) = 0;

protected:
    ~IInternetProtocolSink() = default;
};

struct IInternetProtocolRoot : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{79EAC9E3-BAF9-11CE-8C82-00AA004BA90B}");

    virtual HRESULT Start(LPCWSTR szUrl, IInternetProtocolSink* pOIProtSink,
                          IInternetBindInfo* pOIBindInfo, DWORD grfPI, HANDLE_PTR dwReserved) = 0;
    virtual HRESULT Continue(PROTOCOLDATA* pProtocolData) = 0;
    virtual HRESULT Abort(HRESULT hrReason, DWORD dwOptions) = 0;
    virtual HRESULT Terminate(DWORD dwOptions) = 0;
    virtual HRESULT Suspend() = 0;
    virtual HRESULT Resume() = 0;

protected:
    ~IInternetProtocolRoot() = default;
};

struct IInternetProtocol : IInternetProtocolRoot {
    using Base = IInternetProtocolRoot;
    static constexpr IID kIid = platform::GuidLiteral("{79EAC9E4-BAF9-11CE-8C82-00AA004BA90B}");

    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin,
                         ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT LockRequest(DWORD dwOptions) = 0;
    virtual HRESULT UnlockRequest() = 0;

protected:
    ~IInternetProtocol() = default;
};

struct IInternetSession : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{79EAC9E7-BAF9-11CE-8C82-00AA004BA90B}");

    // The session keeps a reference to the factory until the matching UnregisterNameSpace.
    virtual HRESULT RegisterNameSpace(IClassFactory* pCF, REFCLSID rclsid, LPCWSTR pwzProtocol,
                                      ULONG cPatterns, const LPCWSTR* ppwzPatterns,
                                      DWORD dwReserved) = 0;
    virtual HRESULT UnregisterNameSpace(IClassFactory* pCF, LPCWSTR pszProtocol) = 0;

protected:
    ~IInternetSession() = default;
};

inline constexpr IID IID_IInternetBindInfo = IInternetBindInfo::kIid;
inline constexpr IID IID_IInternetProtocolSink = IInternetProtocolSink::kIid;
inline constexpr IID IID_IInternetProtocolRoot = IInternetProtocolRoot::kIid;
inline constexpr IID IID_IInternetProtocol = IInternetProtocol::kIid;
inline constexpr IID IID_IInternetSession = IInternetSession::kIid;

// S_OK when the two texts are equal ignoring letter case (platform::CompareNoCase),
// S_FALSE otherwise, E_INVALIDARG for a null text. `dwCompareFlags` is accepted and not
// interpreted (the system passes 1, "ignore the fragment", to compare bare host names).
HRESULT CoInternetCompareUrl(LPCWSTR pwzUrl1, LPCWSTR pwzUrl2, DWORD dwCompareFlags);
