/*
 * Frees a BINDINFO's two strings and its interface reference, and compares URLs without regard to
 * case.
 */
#include "platform/Urlmon.h"

#include "platform/TextCase.h"
#include "platform/Variant.h"

void ReleaseBindInfo(BINDINFO* pbindinfo) {
    if (!pbindinfo) return;
    CoTaskMemFree(pbindinfo->szExtraInfo);
    CoTaskMemFree(pbindinfo->szCustomVerb);
    if (pbindinfo->pUnk) pbindinfo->pUnk->Release();
    // The size is carried across the reset, so the emptied structure keeps the caller's cbSize.
    const ULONG size = pbindinfo->cbSize;
    *pbindinfo = BINDINFO{};
    pbindinfo->cbSize = size;
}

HRESULT CoInternetCompareUrl(LPCWSTR pwzUrl1, LPCWSTR pwzUrl2, DWORD /*dwCompareFlags*/) {
    if (!pwzUrl1 || !pwzUrl2) return E_INVALIDARG;
    return platform::CompareNoCase(pwzUrl1, pwzUrl2) == 0 ? S_OK : S_FALSE;
}
