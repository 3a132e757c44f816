// The small OLE interfaces the filter object answers: IClassFactory, IObjectWithSite and
// IOleCommandTarget.
//
// Kept: the platform's method signatures and the constants the system uses. Command text
// (OLECMDTEXT) is opaque.
#pragma once

#include "platform/Variant.h"

// Declares abstract interfaces for object creation, site attachment and command routing, each
// derived directly from IUnknown. ComObject's QueryInterface compares a requested identifier with
// kIid and then follows Base, so both must stay correct for an object to answer properly.
struct IClassFactory : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{00000001-0000-0000-C000-000000000046}");

    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

struct IObjectWithSite : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{FC4801A3-2BA9-11CF-A229-00AA003D7352}");

    // Null detaches the object; an implementation that keeps the pointer must AddRef the new site
    // and release the old one.
    virtual HRESULT SetSite(IUnknown* pUnkSite) = 0;
    virtual HRESULT GetSite(REFIID riid, void** ppvSite) = 0;

protected:
    ~IObjectWithSite() = default;
};

struct OLECMD {
    ULONG cmdID;
    DWORD cmdf;
};
struct OLECMDTEXT;

// Bits that combine in OLECMD::cmdf: a supported and enabled command reads 0x1 | 0x2 = 0x3.
constexpr DWORD OLECMDF_SUPPORTED = 0x1;
constexpr DWORD OLECMDF_ENABLED = 0x2;
constexpr DWORD OLECMDF_LATCHED = 0x4;
constexpr DWORD OLECMDF_NINCHED = 0x8;

struct IOleCommandTarget : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{B722BCCB-4E68-101B-A2BC-00AA00404770}");

    // The caller sets cmdID in cCmds entries and the target writes cmdf into the same array; a
    // null group means the standard commands.
    virtual HRESULT QueryStatus(const GUID* pguidCmdGroup, ULONG cCmds, OLECMD prgCmds[],
                                OLECMDTEXT* pCmdText) = 0;
    virtual HRESULT Exec(const GUID* pguidCmdGroup, DWORD nCmdID, DWORD nCmdexecopt, VARIANT* pvaIn,
                         VARIANT* pvaOut) = 0;

protected:
    ~IOleCommandTarget() = default;
};

inline constexpr IID IID_IClassFactory = IClassFactory::kIid;
inline constexpr IID IID_IObjectWithSite = IObjectWithSite::kIid;
inline constexpr IID IID_IOleCommandTarget = IOleCommandTarget::kIid;
