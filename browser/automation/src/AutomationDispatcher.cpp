/*
 * Turns one text request into one call on the browser object and its outcome into one answer line.
 * The request is split into a verb and an argument, the argument is checked before the browser
 * object sees it, and the returned HRESULT decides between the OK and the ERR form. No state is
 * kept between requests, so each answer depends on the request and the browser alone.
 */
#include "browser/AutomationDispatcher.h"

#include "browser/AutomationProtocol.h"
#include "browser/NavigationRules.h"

#include <cstdint>
#include <string_view>

namespace browser::automation {
namespace {

// The value is dropped when hr is a failure, so callers may format their output variable without
// testing hr first.
QByteArray Result(HRESULT hr, const QByteArray& value = QByteArray()) {
    return SUCCEEDED(hr) ? OkAnswer(value) : ErrorAnswer(hr);
}

QByteArray HandleText(HWND hwnd) {
    return QByteArray::number(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(hwnd)));
}

}  // namespace

AutomationDispatcher::AutomationDispatcher(IWebBrowser2* browser, IsWindowFn isWindow)
    : browser_(browser), isWindow_(std::move(isWindow)) {}

QByteArray AutomationDispatcher::Answer(const QByteArray& request) const {
    const qsizetype space = request.indexOf(' ');
    QByteArray verb = space < 0 ? request : request.left(space);
    QByteArray argument = space < 0 ? QByteArray() : request.mid(space + 1);
    // Handled before the null check below because it needs the window test, not the browser
    // object. Without a test function every handle is answered "0".
    if (verb == "IsWindow") {
        bool ok = false;
        qulonglong value = argument.toULongLong(&ok);
        if (!ok) return ErrorAnswer(E_INVALIDARG);
        HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
        return OkAnswer(isWindow_ && isWindow_(hwnd) ? "1" : "0");
    }
    if (!browser_) return ErrorAnswer(E_FAIL);
    if (verb == "put_Visible") {
        // Strict on purpose of the protocol: "true", "2" or a missing argument is refused rather
        // than read as hidden.
        if (argument != "0" && argument != "1") return ErrorAnswer(E_INVALIDARG);
        return Result(browser_->put_Visible(argument == "1" ? VARIANT_TRUE : VARIANT_FALSE));
    }
    if (verb == "get_Visible") {
        VARIANT_BOOL visible = VARIANT_FALSE;
        HRESULT hr = browser_->get_Visible(&visible);
        return Result(hr, visible ? "1" : "0");
    }
    if (verb == "get_HWND") {
        HWND hwnd = nullptr;
        HRESULT hr = browser_->get_HWND(&hwnd);
        return Result(hr, HandleText(hwnd));
    }
    if (verb == "GoHome") return Result(browser_->GoHome());
    if (verb == "Navigate") {
        // A NUL would cut the address the browser object reads short of the one checked.
        if (argument.isEmpty() || argument.contains('\0')) return ErrorAnswer(E_INVALIDARG);
        // Another program may open web pages and files, not the engine's own pages.
        if (!IsOpenableForOthers(UrlFromText(QString::fromUtf8(argument))))
            return ErrorAnswer(E_ACCESSDENIED);
        platform::ComBstr url(
            std::string_view(argument.constData(), static_cast<std::size_t>(argument.size())));
        return Result(browser_->Navigate(url.Get(), nullptr, nullptr, nullptr, nullptr));
    }
    if (verb == "get_LocationURL") {
        platform::ComBstr url;
        HRESULT hr = browser_->get_LocationURL(url.Put());
        if (FAILED(hr)) return ErrorAnswer(hr);
        QByteArray text(url.View().data(), static_cast<qsizetype>(url.View().size()));
        // A line end inside the value would end the answer early and put the channel out of
        // step; an address never holds one.
        if (text.contains('\n') || text.contains('\r')) return ErrorAnswer(E_FAIL);
        return OkAnswer(text);
    }
    if (verb == "Quit") return Result(browser_->Quit());
    // Verbs are compared exactly, case included, so "gohome" ends here as well.
    return ErrorAnswer(E_NOTIMPL);
}

}  // namespace browser::automation
