#include "HostedBrowserFixture.h"

#include "BrowserTestEnvironment.h"
#include "browser/BlockScheme.h"
#include "browser/BrowserPage.h"

#include <QLineEdit>
#include <QNetworkProxy>
#include <QPointer>

namespace testsupport {

using namespace browser;  // the code under test

void HostedBrowserFixture::SetUp() {
    ASSERT_TRUE(server_.Start());
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server_.Port()));
}

void HostedBrowserFixture::StartEngine() {
    BeforeEngine();
    engine_ = std::make_unique<BrowserEngine>();
}

void HostedBrowserFixture::TearDown() {
    engine_.reset();
    server_.Stop();
}

BrowserWindow* HostedBrowserFixture::OpenWindow(const QString& url) {
    BrowserWindow* window = engine_->CreateBrowserWindow();
    if (!window) return nullptr;
    window->show();
    window->Navigate(QUrl(url));
    return window;
}

bool HostedBrowserFixture::WaitForLoad(BrowserWindow* window, int timeoutMs) {
    QPointer<BrowserWindow> alive(window);
    bool finished = false;
    auto connection = QObject::connect(window->Page(), &QWebEnginePage::loadFinished,
                                       [&](bool) { finished = true; });
    bool done = WaitFor([&] { return finished || !alive; }, timeoutMs);
    if (alive) QObject::disconnect(connection);
    return done && alive;
}

QString HostedBrowserFixture::WaitForBlockPage(BrowserWindow* window, const QUrl& refused) {
    QString reason;
    WaitFor([&] {
        if (window->Page()->url().scheme() != QLatin1String(kBlockScheme)) return false;
        reason = RunScript(window->Page(),
                           QStringLiteral("(function(){var r=document.getElementById('reason');"
                                          "return r?r.textContent:'';})()"))
                     .toString();
        return !reason.isEmpty();
    });
    EXPECT_EQ(window->LocationUrl(), refused) << "the window names the refused address";
    EXPECT_EQ(AddressBar(window), refused.toString());
    return reason;
}

bool HostedBrowserFixture::WaitForPage(BrowserWindow* window, const QUrl& url, int timeoutMs) {
    return WaitFor(
        [&] {
            return window->LocationUrl() == url && window->Page()->url() == url &&
                   RunScript(window->Page(), QStringLiteral("document.readyState")).toString() ==
                       QLatin1String("complete");
        },
        timeoutMs);
}

QString HostedBrowserFixture::AddressBar(BrowserWindow* window) {
    auto* bar = window->findChild<QLineEdit*>(QStringLiteral("address"));
    return bar ? bar->text() : QString();
}

QString HostedBrowserFixture::LastBodyElement(BrowserWindow* window) {
    return RunScript(window->Page(),
                     QStringLiteral("document.body && document.body.lastElementChild ? "
                                    "document.body.lastElementChild.outerHTML : ''"))
        .toString();
}

int HostedBrowserFixture::ImageWidth(BrowserWindow* window, int index) {
    QString script = QStringLiteral(
                         "(function(){var i=document.images[%1]; if(!i||!i.complete) return -1;"
                         " return i.naturalWidth;})()")
                         .arg(index);
    int width = -1;
    WaitFor([&] {
        width = RunScript(window->Page(), script).toInt();
        return width >= 0;
    });
    return width;
}

}  // namespace testsupport
