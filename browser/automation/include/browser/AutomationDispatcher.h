// The browser's answers on the automation channel (AutomationProtocol.h): one request line
// in, one answer line out, against a window's browser object. No sockets, no engine: the
// channel feeds it, and the tests and the fuzz target drive it directly.
#pragma once

#include <QByteArray>
#include <functional>

#include "platform/Com.h"

namespace browser::automation {

class AutomationDispatcher {
public:
    using IsWindowFn = std::function<bool(HWND)>;
    // browser may be null (every request but IsWindow then fails); it must outlive the
    // dispatcher.
    AutomationDispatcher(IWebBrowser2* browser, IsWindowFn isWindow);

    // The request without its line end; the answer without one, never holding a line end.
    QByteArray Answer(const QByteArray& request) const;

private:
    IWebBrowser2* browser_;
    IsWindowFn isWindow_;
};

}  // namespace browser::automation
