#include "browser/AutomationServer.h"

#include "browser/AutomationProtocol.h"
#include "browser/BrowserEngine.h"
#include "browser/BrowserWindow.h"
#include "browser/WebBrowserObject.h"
#include "platform/qt/WindowRegistry.h"

#include <QFileInfo>
#include <QLocalSocket>

namespace browser {
namespace {

QByteArray Error(HRESULT hr) {
    return "ERR " + QByteArray::number(static_cast<quint32>(hr), 16).toUpper();
}

QByteArray Ok(const QByteArray& value = {}) { return value.isNull() ? "OK" : "OK " + value; }

}  // namespace

AutomationServer::AutomationServer(BrowserEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {
    connect(&server_, &QLocalServer::newConnection, this, &AutomationServer::OnNewConnection);
}

AutomationServer::~AutomationServer() { server_.close(); }

bool AutomationServer::Listen(const QString& socketPath) {
    QFileInfo info(socketPath);
    if (!info.isAbsolute() || !automation::IsPrivateFolder(info.absolutePath())) return false;
    if (QFileInfo::exists(socketPath)) return false;
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath)) return false;
    window_ = engine_.CreateBrowserWindow();
    if (!window_) return false;
    browser_ = platform::ComPtr<WebBrowserObject>(&window_->Browser());
    return true;
}

void AutomationServer::OnNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!automation::IsSameUserPeer(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void AutomationServer::OnReadyRead(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(automation::kMaxLineBytes + 1);
        if (!line.endsWith('\n')) {
            socket->abort();
            return;
        }
        socket->write(Answer(line.trimmed()) + '\n');
    }
    if (socket->bytesAvailable() > automation::kMaxLineBytes) socket->abort();
}

QByteArray AutomationServer::Answer(const QByteArray& request) {
    const qsizetype space = request.indexOf(' ');
    QByteArray verb = space < 0 ? request : request.left(space);
    QByteArray argument = space < 0 ? QByteArray() : request.mid(space + 1);
    if (verb == "IsWindow") {
        bool ok = false;
        qulonglong value = argument.toULongLong(&ok);
        if (!ok) return Error(E_INVALIDARG);
        HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
        return Ok(platform::qt::IsLiveWindow(hwnd) ? "1" : "0");
    }
    if (!browser_) return Error(E_FAIL);
    if (verb == "put_Visible") {
        if (argument != "0" && argument != "1") return Error(E_INVALIDARG);
        HRESULT hr = browser_->put_Visible(argument == "1" ? VARIANT_TRUE : VARIANT_FALSE);
        return SUCCEEDED(hr) ? Ok() : Error(hr);
    }
    if (verb == "get_Visible") {
        VARIANT_BOOL visible = VARIANT_FALSE;
        HRESULT hr = browser_->get_Visible(&visible);
        return SUCCEEDED(hr) ? Ok(visible ? "1" : "0") : Error(hr);
    }
    if (verb == "get_HWND") {
        HWND hwnd = nullptr;
        HRESULT hr = browser_->get_HWND(&hwnd);
        if (FAILED(hr)) return Error(hr);
        return Ok(
            QByteArray::number(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(hwnd))));
    }
    if (verb == "GoHome") {
        HRESULT hr = browser_->GoHome();
        return SUCCEEDED(hr) ? Ok() : Error(hr);
    }
    if (verb == "Navigate") {
        if (argument.isEmpty()) return Error(E_INVALIDARG);
        platform::ComBstr url(
            std::string_view(argument.constData(), static_cast<std::size_t>(argument.size())));
        HRESULT hr = browser_->Navigate(url.Get(), nullptr, nullptr, nullptr, nullptr);
        return SUCCEEDED(hr) ? Ok() : Error(hr);
    }
    if (verb == "get_LocationURL") {
        platform::ComBstr url;
        HRESULT hr = browser_->get_LocationURL(url.Put());
        if (FAILED(hr)) return Error(hr);
        return Ok(QByteArray(url.View().data(), static_cast<qsizetype>(url.View().size())));
    }
    if (verb == "Quit") {
        HRESULT hr = browser_->Quit();
        return SUCCEEDED(hr) ? Ok() : Error(hr);
    }
    return Error(E_NOTIMPL);
}

}  // namespace browser
