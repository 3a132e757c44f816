// The three formats in which sites travel through the clipboard and drag-and-drop, as MIME
// types that the Linux desktop understands, and the reading of them from whatever another
// program offers.
//
// - The names text (CF_TEXT): "text/plain;charset=utf-8" and "text/plain", the names of
//   the sites joined by CR LF, none after the last.
// - The address ("UniformResourceLocator"): offered as "text/uri-list" (one URI, CR LF
//   terminated) and as "text/x-moz-url" (UTF-16: the address, LF, a title). Read from
//   whichever a browser offers, in this order: "text/uri-list" (its first URI),
//   "text/x-moz-url" (UTF-16, its first line) or "_NETSCAPE_URL" (its first line). Firefox
//   and the Chromium-based browsers (palisar-browser's web engine is one) offer at least
//   one of them for a link.
// - The source ("WINDOW_HANDLE"): Quillet's private type. In a drag it names the view the
//   drag started in by process id and the view's number in that process, so a drop back
//   onto that view is recognised, and a drag from another Quillet process (File > New
//   starts one) counts as coming from another list. On the clipboard it carries the names
//   text, and Paste prefers it.
//
// Data from other programs is read defensively: any bytes, any size; what does not parse
// gives nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QMimeData;

namespace editor {

inline constexpr char kNamesTextMime[] = "text/plain;charset=utf-8";
inline constexpr char kPlainTextMime[] = "text/plain";
inline constexpr char kUriListMime[] = "text/uri-list";
inline constexpr char kMozUrlMime[] = "text/x-moz-url";
inline constexpr char kNetscapeUrlMime[] = "_NETSCAPE_URL";
inline constexpr char kWindowHandleMime[] = "application/x-quillet-window-handle";

// The identity of one site list view: the process and the view's number in it (numbers are
// never reused while a process runs).
struct SiteViewIdentity {
    std::int64_t process = 0;
    std::uint64_t view = 0;
    bool operator==(const SiteViewIdentity&) const = default;
};

// The identity of view number `view` of this process.
SiteViewIdentity ThisProcessView(std::uint64_t view);
bool IsThisProcess(const SiteViewIdentity& identity);
// "WINDOW_HANDLE" of a drag: "quillet-view <pid> <view>".
QByteArray EncodeViewIdentity(const SiteViewIdentity& identity);
std::optional<SiteViewIdentity> DecodeViewIdentity(const QByteArray& bytes);

// The address formats: one URI with CR LF; UTF-16 (little-endian, no byte order mark, as
// Firefox writes it) address, LF, title.
QByteArray UriListOf(std::string_view url);
QByteArray MozUrlOf(std::string_view url, std::string_view title);
// The address "http://" followed by the first line of a names text (all of it when it has
// no line end).
std::string UrlOfNamesText(std::string_view namesText);

// Whether the data offers "UniformResourceLocator" (any of the three address types), and
// "WINDOW_HANDLE".
bool OffersUrl(const QMimeData& data);
bool OffersWindowHandle(const QMimeData& data);

// The address, from the first of the three types that yields one.
std::optional<std::string> ReadUrl(const QMimeData& data);
// The names text (the UTF-8 text type, else plain text).
std::optional<std::string> ReadNamesText(const QMimeData& data);
// "WINDOW_HANDLE" as the clipboard carries it: the names text.
std::optional<std::string> ReadWindowHandleText(const QMimeData& data);
// "WINDOW_HANDLE" as a drag carries it: the source view; none when it holds anything else.
std::optional<SiteViewIdentity> ReadSourceView(const QMimeData& data);

// The first line of a UTF-16 text (a byte order mark decides the byte order; without
// one, little-endian), the first URI of a URI list (comments and blank lines skipped), and
// the first line of a text; surrounding blanks dropped.
std::optional<std::string> FirstLineOfUtf16(const QByteArray& bytes);
std::optional<std::string> FirstUriOfList(const QByteArray& bytes);
std::optional<std::string> FirstLineOf(const QByteArray& bytes);

}  // namespace editor
