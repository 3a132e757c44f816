// The client side of the browser's automation channel (AutomationProtocol.h), shaped as the
// IWebBrowser2 that a program got from creating the browser through COM, so callers read as
// they did: put_Visible, get_HWND, GoHome, get_LocationURL, plus IsWindow for the browser's
// window (which lives in another process, so only the browser can say whether it still
// exists). Calls are synchronous with a bounded wait; get_Document is not offered across
// processes.
//
// Use on one thread (the one that created the object).
#pragma once

#include <QString>
#include <memory>

#include "platform/Com.h"

class QLocalSocket;

namespace browser::automation {

struct LaunchOptions {
    // The browser program; empty means palisar-browser beside the running program, else
    // the one built with this library.
    QString program;
    // How long to wait for the new browser to answer.
    int startTimeoutMs = 30000;
    // How long to wait for one answer.
    int callTimeoutMs = 10000;
};

class RemoteBrowser final : public platform::ComObject<IWebBrowser2> {
public:
    // Starts a browser with a hidden window and connects to it (CoCreateInstance of the
    // browser class as a local server). E_FAIL when it does not start or answer in time.
    static HRESULT Create(const LaunchOptions& options, platform::ComPtr<RemoteBrowser>* result);
    // Use Create; public only for MakeComObject.
    explicit RemoteBrowser(const LaunchOptions& options);

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;

    HRESULT get_HWND(HWND* pHWND) override;
    HRESULT get_Document(IDispatch** ppDisp) override;
    HRESULT Quit() override;
    HRESULT Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                     VARIANT* Headers) override;
    HRESULT put_Visible(VARIANT_BOOL bVisible) override;
    HRESULT get_Visible(VARIANT_BOOL* pBool) override;
    HRESULT GoHome() override;
    HRESULT get_LocationURL(BSTR* LocationURL) override;

    // IsWindow for a handle of the browser's process: false once the browser has gone.
    bool IsWindow(HWND hwnd);
    // The browser process answers (it has not ended or closed the channel).
    bool IsConnected() const;
    // The started browser's process id (0 when unknown).
    qint64 ProcessId() const { return processId_; }

private:
    ~RemoteBrowser() override;

    bool Connect(const QString& path, int timeoutMs);
    // Sends one request; fills `value` with what follows "OK ". An ERR answer gives its code.
    HRESULT Call(const QByteArray& request, QByteArray* value = nullptr);

    LaunchOptions options_;
    std::unique_ptr<QLocalSocket> socket_;
    qint64 processId_ = 0;
};

}  // namespace browser::automation
