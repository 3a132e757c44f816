// The browser object of one window, as helper objects and automation clients see it:
// IWebBrowser2 with the connection point for DWebBrowserEvents2. It outlives its window if
// a helper object still holds it; after the window is gone it answers get_HWND with the
// window's old handle (which is then no window) and fails everything that needs the page.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include "browser/EventConnectionPoint.h"
#include "browser/HtmlDocument.h"
#include "browser/NoAutomationDispatch.h"
#include "platform/Com.h"

namespace browser {

class BrowserWindow;

// Stands for a sub-frame in frame events: an object that is not the window's browser.
class FrameObject final : public NoAutomationDispatch<IDispatch> {
public:
    FrameObject() = default;

private:
    ~FrameObject() override = default;
};

class WebBrowserObject final
    : public NoAutomationDispatch<IWebBrowser2, IConnectionPointContainer> {
public:
    WebBrowserObject(BrowserWindow& window, HWND handle);

    // IDispatch: the automation members are reached through the vtable only.

    HRESULT get_HWND(HWND* pHWND) override;
    HRESULT get_Document(IDispatch** ppDisp) override;
    HRESULT Quit() override;
    HRESULT Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                     VARIANT* Headers) override;
    HRESULT put_Visible(VARIANT_BOOL bVisible) override;
    HRESULT get_Visible(VARIANT_BOOL* pBool) override;
    HRESULT GoHome() override;
    HRESULT get_LocationURL(BSTR* LocationURL) override;

    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // --- The window's side: events, in DWebBrowserEvents2 order and shape. ---
    // True when a sink cancelled.
    bool FireBeforeNavigate2(bool topFrame, const QUrl& url, LONG flags);
    bool FireNewWindow2();
    void FireNavigateComplete2(bool topFrame, const QUrl& url);
    void FireDocumentComplete(bool topFrame, const QUrl& url);
    void FireOnQuit();

    // The document the top frame shows now (null before the first one).
    void SetDocument(platform::ComPtr<HtmlDocument> document);
    HtmlDocument* Document() const { return document_.Get(); }
    IDispatch* DispatchPointer() { return static_cast<IWebBrowser2*>(this); }
    std::size_t SinkCount() const { return events_->SinkCount(); }
    // The window is being destroyed.
    void WindowGone();

private:
    ~WebBrowserObject() override;
    IDispatch* FrameDispatch(bool topFrame);

    QPointer<BrowserWindow> window_;
    HWND handle_;
    platform::ComPtr<EventConnectionPoint> events_;
    platform::ComPtr<FrameObject> frame_;
    platform::ComPtr<HtmlDocument> document_;
};

}  // namespace browser
