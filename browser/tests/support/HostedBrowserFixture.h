// Fixture for tests that run the real engine in this process: a loopback server that the
// engine reaches as its proxy for every host name, a fresh engine per test, and helpers to
// open windows and wait for pages.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>
#include <memory>

#include "ProxyHttpServer.h"
#include "browser/BrowserEngine.h"
#include "browser/BrowserWindow.h"

namespace testsupport {

class HostedBrowserFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers helper objects etc. before the engine starts; override to add more.
    virtual void BeforeEngine() {}
    void StartEngine();

    // A shown window navigated to url, or null when the engine refused to make one.
    browser::BrowserWindow* OpenWindow(const QString& url);
    // Waits until the window's page finished loading `url`'s document (loadFinished).
    bool WaitForLoad(browser::BrowserWindow* window, int timeoutMs = 30000);
    // The outerHTML of the body's last element child, "" when none.
    QString LastBodyElement(browser::BrowserWindow* window);
    // document.images[index].naturalWidth once the image settled (complete), -1 on timeout.
    int ImageWidth(browser::BrowserWindow* window, int index);
    // Waits until the window shows its block page for `refused` and the page has its
    // reason; then the reason sentence as the page shows it ("" on timeout).
    QString WaitForBlockPage(browser::BrowserWindow* window, const QUrl& refused);
    // Waits until the window shows `url`'s page, its document complete (whether or not its
    // load finished before the wait began, as a page from the history may).
    bool WaitForPage(browser::BrowserWindow* window, const QUrl& url, int timeoutMs = 30000);
    // The text of the window's address bar.
    static QString AddressBar(browser::BrowserWindow* window);

    ProxyHttpServer server_;
    std::unique_ptr<browser::BrowserEngine> engine_;
};

}  // namespace testsupport
