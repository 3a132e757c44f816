// The small script the browser injects into every document (in its own script world, so the
// page can neither see nor replace it) to learn of the page's DHTML events: document
// creation, ready-state changes, window load and before-unload. The script reports them as
// console messages that start with a per-process secret token; pages cannot forge them
// because they never see the token. It also collapses the elements whose request a helper
// object refused, when the browser names the refused address (CollapseCall).
#pragma once

#include <QString>
#include <QUrl>

class QWebEngineScript;

namespace browser {

struct PageEvent {
    enum class Kind { DocumentCreated, ReadyState, Load, BeforeUnload };
    Kind kind = Kind::DocumentCreated;
    bool topFrame = false;
    // DocumentCreated and Load: the document's URL; ReadyState: the new readyState.
    QString argument;
    // DocumentCreated: the identity the script gave the new document.
    QString documentId;
};

class PageScript {
public:
    // A fresh random token.
    PageScript();
    explicit PageScript(QString token) : token_(std::move(token)) {}

    QWebEngineScript Script() const;
    // The call that collapses the page's elements whose request for `refused` was refused;
    // run it in the script's world (QWebEngineScript::ApplicationWorld).
    static QString CollapseCall(const QUrl& refused);
    // True when `message` came from the injected script; `event` is then filled in.
    bool Parse(const QString& message, PageEvent& event) const;
    const QString& Token() const { return token_; }

private:
    QString token_;
};

}  // namespace browser
