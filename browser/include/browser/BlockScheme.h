// The browser's own URL scheme "palisar-blocked": the page a window shows in place of a
// top-level navigation that a helper object cancelled. Its URL carries the refused address
// ("palisar-blocked:page?address=http%3A%2F%2Fads.example.net%2F"); the handler answers it
// with BlockPageHtml, the reason read from the settings on a worker thread, so a remote
// settings document never holds up the window. Nothing of it goes to the network or through
// a helper object.
//
// The scheme is local: web content can neither load nor open it. The window opens it only
// for its own refusals (BrowserWindow.cpp), and again from its own history.
#pragma once

#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineUrlRequestJob;

namespace browser {

inline constexpr char kBlockScheme[] = "palisar-blocked";

// Must run before the application object is created.
void RegisterBlockScheme();

// The block page for a refused address, and the address a block page names (empty for
// any other URL).
QUrl BlockPageUrl(const QUrl& refused);
QUrl RefusedAddressOf(const QUrl& blockPage);

class BlockSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit BlockSchemeHandler(QObject* parent = nullptr);
    // Waits for the reasons still being read; their pages are answered no more.
    ~BlockSchemeHandler() override;
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    void Answer(quint64 id, const QByteArray& page);

    QThreadPool readers_;
    QHash<quint64, QPointer<QWebEngineUrlRequestJob>> pending_;
    quint64 nextId_ = 0;
};

}  // namespace browser
