// A browser object without a window for the automation channel's tests and fuzz target:
// it records what it was asked and answers from its fields.
#pragma once

#include "browser/NoAutomationDispatch.h"
#include "platform/Com.h"

#include <string>
#include <vector>

namespace testsupport {

class RecordingBrowser final : public browser::NoAutomationDispatch<IWebBrowser2> {
public:
    RecordingBrowser() = default;

    std::vector<std::string> calls;
    std::string location = "about:blank";
    bool visible = false;
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(4242));

    HRESULT get_HWND(HWND* pHWND) override {
        calls.push_back("get_HWND");
        if (!pHWND) return E_POINTER;
        *pHWND = hwnd;
        return S_OK;
    }
    HRESULT get_Document(IDispatch** ppDisp) override {
        if (ppDisp) *ppDisp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Quit() override {
        calls.push_back("Quit");
        return S_OK;
    }
    HRESULT Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
        calls.push_back("Navigate " + std::string(platform::BstrView(URL)));
        location = std::string(platform::BstrView(URL));
        return S_OK;
    }
    HRESULT put_Visible(VARIANT_BOOL bVisible) override {
        calls.push_back(bVisible ? "put_Visible 1" : "put_Visible 0");
        visible = bVisible != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Visible(VARIANT_BOOL* pBool) override {
        calls.push_back("get_Visible");
        if (!pBool) return E_POINTER;
        *pBool = visible ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT GoHome() override {
        calls.push_back("GoHome");
        return S_OK;
    }
    HRESULT get_LocationURL(BSTR* LocationURL) override {
        calls.push_back("get_LocationURL");
        if (!LocationURL) return E_POINTER;
        *LocationURL = location.empty() ? nullptr : SysAllocString(location);
        return S_OK;
    }

private:
    ~RecordingBrowser() override = default;
};

}  // namespace testsupport
