/*
 * Finds out from the arguments, the environment, the plugin folders and the display sockets
 * whether Qt could open a window, without creating an application. WhyNoWindowSystem lists the
 * platforms Qt would try and stops at the first that can start; otherwise it returns a reason. For
 * a start that fails all the same, EndWithoutWindowSystemAs installs a message handler that ends
 * the process with a chosen exit code. It belongs before the application object is created, and
 * WindowSystemStarted after it.
 */
#include "platform/qt/WindowSystemCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform::qt {
namespace {

std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// True for a variable set to nothing as well, unlike a test of Env for empty. An empty DISPLAY
// thus puts xcb among the candidates, and CanStart then turns it down.
bool IsSet(const char* name) { return std::getenv(name) != nullptr; }

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // Without a further separator, at is npos and substr cuts the oversized count at the end
        // of the text. "a;b" gives "a" and "b"; an empty text gives one empty part.
        parts.emplace_back(text.substr(start, at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// The command line wins over QT_QPA_PLATFORM, which wins over the order derived from the session.
// A platform flag that is the last argument has no value and is passed over.
std::vector<std::string> Candidates(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platform" || arg == "--platform") return Split(argv[i + 1], ';');
    }
    if (!Env("QT_QPA_PLATFORM").empty()) return Split(Env("QT_QPA_PLATFORM"), ';');
    // The order of Qt 6 on Linux, whose built-in default is xcb.
    std::vector<std::string> order;
    if (IsSet("DISPLAY")) order.emplace_back("xcb");
    // Wayland goes in front of xcb when both are there: with DISPLAY and WAYLAND_DISPLAY set the
    // order is wayland, xcb.
    if (IsSet("WAYLAND_DISPLAY") || Env("XDG_SESSION_TYPE") == "wayland") {
        order.insert(order.begin(), "wayland");
    }
    if (!IsSet("DISPLAY")) order.emplace_back("xcb");
    return order;
}

// The pattern leaves room after the name, so "wayland" also matches a file such as
// libqwayland-generic.so.
bool PluginExists(const std::string& base) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    QStringList paths{folder};
    const QByteArray extra = qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!extra.isEmpty()) paths.prepend(QString::fromLocal8Bit(extra));
    for (const QString& path : paths) {
        const QStringList names =
            QDir(path).entryList({"libq" + QString::fromStdString(base) + "*.so"}, QDir::Files);
        if (!names.isEmpty()) return true;
    }
    return false;
}

// A Unix socket that accepts a connection; name starting with '\0' is an abstract one.
bool SocketAnswers(const std::string& name) {
    sockaddr_un address{};
    // A name that fills sun_path is refused too, which leaves room for the zero byte that ends a
    // path.
    if (name.empty() || name.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A path counts its closing zero, an abstract name only its own bytes. "/tmp/.X11-unix/X0" has
    // 17 characters and adds 18 to the offset; its abstract form has 18 with the leading zero and
    // adds the same 18.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() +
                                               (name[0] == '\0' ? 0 : 1));
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return ok;
}

// Takes host:number.screen apart: "unix:0.1" gives the host "unix" and the number "0", and the
// screen is dropped. A display without a colon or with a number that is not all digits counts as
// not answering.
bool X11DisplayAnswers(std::string_view display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    if (!host.empty() && host != "unix") return true;  // another host: not probed
    const std::string path = "/tmp/.X11-unix/X" + std::string(number);
    // The X server may listen on the abstract name, on the path or on both, so one answer is
    // enough.
    return SocketAnswers(std::string(1, '\0') + path) || SocketAnswers(path);
}

bool WaylandAnswers() {
    std::string name(Env("WAYLAND_DISPLAY").empty() ? "wayland-0" : Env("WAYLAND_DISPLAY"));
    // A relative name is looked up in XDG_RUNTIME_DIR; an absolute one is used as it stands.
    if (name[0] != '/') {
        if (Env("XDG_RUNTIME_DIR").empty()) return false;
        name = std::string(Env("XDG_RUNTIME_DIR")) + "/" + name;
    }
    return SocketAnswers(name);
}

bool CanStart(const std::string& candidate) {
    // Options after a colon are cut off, so "xcb:x=1" is judged as "xcb".
    const std::string base = candidate.substr(0, candidate.find(':'));
    if (base == "xcb") return !Env("DISPLAY").empty() && X11DisplayAnswers(Env("DISPLAY"));
    if (base.rfind("wayland", 0) == 0) return PluginExists(base) && WaylandAnswers();
    // Platforms other than xcb and wayland need no display server checked here; their plugin file
    // decides.
    return PluginExists(base);
}

int g_exitCode = 255;
QtMessageHandler g_previous = nullptr;

void EndOnMissingPlatform(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previous != nullptr) {
        g_previous(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    // The text is matched because Qt gives this failure no code of its own. Leaving here comes
    // before the abort that follows a fatal message; _exit skips the flushing of stdio, hence the
    // fflush.
    if (type == QtFatalMsg && text.contains("no Qt platform plugin could be initialized")) {
        std::fflush(stderr);
        ::_exit(g_exitCode);
    }
}

}  // namespace

// An empty result means that at least one candidate can start. With neither display variable, no
// wayland session and no platform chosen, the candidate is xcb alone and the reason names both
// missing variables.
std::optional<std::string> WhyNoWindowSystem(int argc, char** argv) {
    const std::vector<std::string> candidates = Candidates(argc, argv);
    for (const std::string& candidate : candidates) {
        if (CanStart(candidate)) return std::nullopt;
    }
    std::string names;
    for (const std::string& candidate : candidates)
        names += (names.empty() ? "" : ", ") + candidate;
    std::string why = "no window system to show a window on (tried " + names + ")";
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && Env("QT_QPA_PLATFORM").empty()) {
        why += "; neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    return why;
}

void EndWithoutWindowSystemAs(int exitCode) {
    // Set before the handler is installed, so that the handler cannot end the process with the
    // default code.
    g_exitCode = exitCode;
    g_previous = qInstallMessageHandler(&EndOnMissingPlatform);
    // libxcb writes its first request with writev, which raises SIGPIPE when the display
    // has already dropped the connection; ignored, the write fails with EPIPE, Qt reports
    // the display as unusable and the handler above ends the process with exitCode. The
    // program writes to no pipe whose reader going away should end it.
    std::signal(SIGPIPE, SIG_IGN);
}

// Brings back the default action once the display connection stands; an ignored SIGPIPE would also
// be inherited by programs started from here. The message handler stays installed.
void WindowSystemStarted() { std::signal(SIGPIPE, SIG_DFL); }

}  // namespace platform::qt
