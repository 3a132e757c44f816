/*
 * Starts a browser process and drives it over a local socket, giving the caller blocking COM-style
 * methods. Creation picks a fresh socket path, launches the browser with it and retries the
 * connection until the browser listens there. After that the methods that need the browser pass
 * one text request through a single exchange routine, which waits for the matching answer line and
 * turns it into an HRESULT and an optional value. Answers carry no request number, so requests and
 * answers are paired by order alone.
 */
#include "browser/AutomationClient.h"

#include "browser/AutomationProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <unistd.h>

namespace browser::automation {
namespace {

// The pause between two connection attempts; four times this, 200 ms, bounds the wait inside one
// attempt.
constexpr int kConnectRetryMs = 50;

// The browser beside the running program when there is one (installed programs share one
// folder, and the build folder may be long gone), else the one built with this library.
QString DefaultProgram() {
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/palisar-browser");
    if (QFileInfo(beside).isExecutable()) return beside;
    return QStringLiteral(PALISAR_BROWSER_PROGRAM);
}

// Unsigned decimal, the form the browser parses back: a handle of 0x1F is sent as "31".
QByteArray HandleText(HWND hwnd) {
    return QByteArray::number(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(hwnd)));
}

}  // namespace

RemoteBrowser::RemoteBrowser(const LaunchOptions& options) : options_(options) {}

// Defined here because destroying the unique_ptr needs the complete QLocalSocket, which the header
// only declares. It sends no Quit, so the browser's window survives the release of this object.
RemoteBrowser::~RemoteBrowser() = default;

// The result is cleared first and set only after the connection stands, so a caller never gets an
// object that failed to connect.
HRESULT RemoteBrowser::Create(const LaunchOptions& options,
                              platform::ComPtr<RemoteBrowser>* result) {
    if (!result) return E_POINTER;
    result->Reset();
    QString folder = PrivateFolder();
    if (folder.isEmpty()) return E_ACCESSDENIED;
    // The browser refuses a path that already exists, so process id and 64 random bits in hex make
    // a name that is new for every launch.
    QString path = QStringLiteral("%1/browser-%2-%3")
                       .arg(folder)
                       .arg(::getpid())
                       .arg(QRandomGenerator::system()->generate64(), 0, 16);
    QString program = options.program.isEmpty() ? DefaultProgram() : options.program;
    // The browser outlives this program: its window stays open when we are done.
    // A local server has no console: its channels go nowhere, so it holds none of ours.
    QProcess process;
    process.setProgram(program);
    process.setArguments({QString::fromLatin1(kAutomationOption), path});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) return E_FAIL;
    auto browser = platform::MakeComObject<RemoteBrowser>(options);
    browser->processId_ = pid;
    if (!browser->Connect(path, options.startTimeoutMs)) return E_FAIL;
    *result = std::move(browser);
    return S_OK;
}

// The browser needs time to start and create its socket, so early attempts are expected to fail
// and each new one uses a new QLocalSocket. The deadline is looked at between attempts only: the
// last one may overrun it by some 250 ms, and a timeout of 0 makes no attempt at all.
bool RemoteBrowser::Connect(const QString& path, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(path);
        if (socket->waitForConnected(kConnectRetryMs * 4)) {
            // A listener run by another user ends the attempt for good, since retrying would reach
            // the same one.
            if (!IsSameUserPeer(socket->socketDescriptor())) return false;
            socket_ = std::move(socket);
            return true;
        }
        QThread::msleep(kConnectRetryMs);
    }
    return false;
}

bool RemoteBrowser::IsConnected() const {
    return socket_ && socket_->state() == QLocalSocket::ConnectedState;
}

// Sending and receiving are timed separately: with the default of 10000 ms a call can block for
// about 20 seconds before it gives E_FAIL.
HRESULT RemoteBrowser::Call(const QByteArray& request, QByteArray* value) {
    if (!IsConnected()) return E_FAIL;
    socket_->write(request + '\n');
    if (!socket_->waitForBytesWritten(options_.callTimeoutMs)) return E_FAIL;
    QDeadlineTimer deadline(options_.callTimeoutMs);
    // A complete line is looked for before the connection state, so an answer that arrived just
    // before the browser closed, as after Quit, still counts.
    while (!socket_->canReadLine()) {
        // An answer without end would be buffered without end: the channel is given up.
        if (socket_->bytesAvailable() > kMaxAnswerBytes) {
            socket_->abort();
            return E_FAIL;
        }
        if (deadline.hasExpired() || socket_->state() != QLocalSocket::ConnectedState)
            return E_FAIL;
        // At least 1 ms, because a negative wait means no time limit to Qt.
        socket_->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    // The whole line, however long: a part left behind would be read as the next answer.
    QByteArray line = socket_->readLine();
    // The check in the loop sees unfinished lines only; one that arrives complete in a large chunk
    // is measured here.
    if (line.size() > kMaxAnswerBytes) {
        socket_->abort();
        return E_FAIL;
    }
    return ParseAnswer(line.trimmed(), value);
}

// Zero says that no type information is offered; name lookup and Invoke fail to match, so callers
// must use the interface's own methods.
HRESULT RemoteBrowser::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}
HRESULT RemoteBrowser::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
}
HRESULT RemoteBrowser::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return DISP_E_UNKNOWNNAME;
}
HRESULT RemoteBrowser::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                              UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

// The handle is a number from the browser's process, meant to be passed back to IsWindow here
// rather than to be used as a local window.
HRESULT RemoteBrowser::get_HWND(HWND* pHWND) {
    if (!pHWND) return E_POINTER;
    *pHWND = nullptr;
    QByteArray value;
    HRESULT hr = Call("get_HWND", &value);
    if (FAILED(hr)) return hr;
    bool ok = false;
    qulonglong handle = value.toULongLong(&ok);
    if (!ok) return E_FAIL;
    *pHWND = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    return S_OK;
}

HRESULT RemoteBrowser::get_Document(IDispatch** ppDisp) {
    if (!ppDisp) return E_POINTER;
    *ppDisp = nullptr;
    return E_NOTIMPL;
}

HRESULT RemoteBrowser::Quit() { return Call("Quit"); }

HRESULT RemoteBrowser::Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    std::string_view url = platform::BstrView(URL);
    // A line end inside the URL would split it into two requests, and the second answer would then
    // be taken for the next call's.
    if (url.empty() || url.find_first_of("\r\n") != std::string_view::npos) return E_INVALIDARG;
    return Call("Navigate " + QByteArray(url.data(), static_cast<qsizetype>(url.size())));
}

// Anything but VARIANT_FALSE counts as visible, so a caller passing 1 instead of VARIANT_TRUE
// still sends "put_Visible 1".
HRESULT RemoteBrowser::put_Visible(VARIANT_BOOL bVisible) {
    return Call(bVisible != VARIANT_FALSE ? "put_Visible 1" : "put_Visible 0");
}

HRESULT RemoteBrowser::get_Visible(VARIANT_BOOL* pBool) {
    if (!pBool) return E_POINTER;
    *pBool = VARIANT_FALSE;
    QByteArray value;
    HRESULT hr = Call("get_Visible", &value);
    if (SUCCEEDED(hr) && value == "1") *pBool = VARIANT_TRUE;
    return hr;
}

HRESULT RemoteBrowser::GoHome() { return Call("GoHome"); }

HRESULT RemoteBrowser::get_LocationURL(BSTR* LocationURL) {
    if (!LocationURL) return E_POINTER;
    *LocationURL = nullptr;
    QByteArray value;
    HRESULT hr = Call("get_LocationURL", &value);
    if (FAILED(hr)) return hr;
    // A null BSTR is the empty string, so an empty location needs no allocation.
    if (!value.isEmpty()) {
        *LocationURL = SysAllocString(
            std::string_view(value.constData(), static_cast<std::size_t>(value.size())));
        if (!*LocationURL) return E_OUTOFMEMORY;
    }
    return S_OK;
}

// A failed call also reads as false, so a lost connection looks the same as a closed window; a
// null handle is settled without asking.
bool RemoteBrowser::IsWindow(HWND hwnd) {
    if (!hwnd) return false;
    QByteArray value;
    return SUCCEEDED(Call("IsWindow " + HandleText(hwnd), &value)) && value == "1";
}

}  // namespace browser::automation
