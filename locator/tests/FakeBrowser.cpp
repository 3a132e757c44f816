/*
 * Imitates the browser and its launcher with plain fields and counters that tests set and read; no
 * real window is opened. CreateBrowser gives each fake a new handle and lists it in openWindows,
 * which IsBrowserWindow looks up. CloseWindow removes the handle and marks the fake closed, and
 * from then on its URL query fails.
 */
#include "FakeBrowser.h"

#include <cstdint>

namespace testsupport {

using namespace locator;  // the code under test

HRESULT FakeBrowser::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}
HRESULT FakeBrowser::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT FakeBrowser::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT FakeBrowser::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}
HRESULT FakeBrowser::get_HWND(HWND* window) {
    if (!window) return E_POINTER;
    *window = window_;
    return S_OK;
}
HRESULT FakeBrowser::get_Document(IDispatch** document) {
    if (document) *document = nullptr;
    return E_NOTIMPL;
}
HRESULT FakeBrowser::Quit() {
    // The handle stays in openWindows here, so IsBrowserWindow still accepts it. CloseWindow is
    // the call that does both.
    closed = true;
    return S_OK;
}
HRESULT FakeBrowser::Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    location = std::string(platform::BstrView(url));
    return S_OK;
}
HRESULT FakeBrowser::put_Visible(VARIANT_BOOL value) {
    visible = value != VARIANT_FALSE;
    return S_OK;
}
HRESULT FakeBrowser::get_Visible(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = visible ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT FakeBrowser::GoHome() {
    ++goHomeCalls;
    return S_OK;
}
HRESULT FakeBrowser::get_LocationURL(BSTR* url) {
    if (!url) return E_POINTER;
    // Counted before the closed check, so a query to a closed browser shows up too.
    ++locationQueries;
    if (closed) return E_FAIL;
    *url = SysAllocString(location);
    return S_OK;
}

HRESULT FakeLauncher::CreateBrowser(platform::ComPtr<IWebBrowser2>* browser) {
    // Counted before the failure check, so failed attempts are visible to tests. The count also
    // makes the handle: the first call gives 0x5001, the second 0x5002.
    ++createCalls;
    if (failCreate) return E_FAIL;
    // Handles the way a browser process numbers its windows: never reused.
    const auto handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5000 + createCalls));
    auto fake = platform::MakeComObject<FakeBrowser>(handle, &aliveBrowsers);
    // The plain pointer has to be taken before `fake` is moved out to the caller below.
    created.push_back(fake.Get());
    openWindows.insert(handle);
    *browser = std::move(fake);
    return S_OK;
}

bool FakeLauncher::IsBrowserWindow(IWebBrowser2* browser, HWND window) {
    return browser && openWindows.count(window) > 0;
}

void FakeLauncher::BringToFront(IWebBrowser2*, HWND window) { broughtToFront.push_back(window); }

void FakeLauncher::CloseWindow(FakeBrowser* browser) {
    browser->closed = true;
    openWindows.erase(browser->Window());
}

}  // namespace testsupport
