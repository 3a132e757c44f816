/*
 * Turns URLs, titles and view identities into the bytes of clipboard and drag formats, and reads
 * them back out of a QMimeData. The Offers functions look only at which formats are present, while
 * the Read functions fetch the bytes and, for URLs and identities, pass them to a parser for that
 * format. The parsers walk string_views over the caller's bytes and copy only the result. Nothing
 * is kept between calls, and a missing format gives nullopt.
 */
#include "editor/SiteMime.h"

#include <unistd.h>

#include <QMimeData>
#include <QStringDecoder>
#include <charconv>

namespace editor {
namespace {

constexpr char kIdentityTag[] = "quillet-view ";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The lines of a text, LF, CR LF or CR ending each, until visit returns true.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    // Empty text gets no visit at all, and a final line end adds no empty last line. CR LF counts
    // as two ends, so "a\r\nb" visits "a", "" and "b"; a visitor that reads on has to pass over
    // empty lines.
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        if (visit(text.substr(0, end))) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// The view borrows the array's storage, so the array must outlive it and stay unchanged.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

std::optional<std::string> NonEmpty(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

}  // namespace

SiteViewIdentity ThisProcessView(std::uint64_t view) {
    return {static_cast<std::int64_t>(::getpid()), view};
}

bool IsThisProcess(const SiteViewIdentity& identity) {
    return identity.process == static_cast<std::int64_t>(::getpid());
}

QByteArray EncodeViewIdentity(const SiteViewIdentity& identity) {
    return QByteArray(kIdentityTag) + QByteArray::number(identity.process) + ' ' +
           QByteArray::number(identity.view);
}

// Accepts exactly what EncodeViewIdentity writes: "quillet-view 4211 7" gives process 4211 and
// view 7. Other content under the same format gives nullopt.
std::optional<SiteViewIdentity> DecodeViewIdentity(const QByteArray& bytes) {
    std::string_view text = View(bytes);
    const std::string_view tag(kIdentityTag);
    if (text.substr(0, tag.size()) != tag) return std::nullopt;
    text.remove_prefix(tag.size());
    SiteViewIdentity identity;
    const char* const end = text.data() + text.size();
    auto [afterPid, pidError] = std::from_chars(text.data(), end, identity.process);
    // The test against end must come before the dereference. from_chars takes a minus sign for a
    // signed number, hence the range test.
    if (pidError != std::errc() || afterPid == end || *afterPid != ' ' || identity.process <= 0)
        return std::nullopt;
    auto [afterView, viewError] = std::from_chars(afterPid + 1, end, identity.view);
    // Stopping short of the end means trailing bytes, which reject the whole identity.
    if (viewError != std::errc() || afterView != end) return std::nullopt;
    return identity;
}

QByteArray UriListOf(std::string_view url) {
    QByteArray list(url.data(), static_cast<qsizetype>(url.size()));
    list.append("\r\n");
    return list;
}

QByteArray MozUrlOf(std::string_view url, std::string_view title) {
    const QString text = QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())) +
                         QLatin1Char('\n') +
                         QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // UTF-16 with the low byte first and no byte order mark, so "A" becomes 41 00.
    // FirstLineOfUtf16 assumes this order when it finds no mark.
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

std::string UrlOfNamesText(std::string_view namesText) {
    return "http://" + std::string(namesText.substr(0, namesText.find('\r')));
}

bool OffersUrl(const QMimeData& data) {
    return data.hasFormat(QString::fromLatin1(kUriListMime)) ||
           data.hasFormat(QString::fromLatin1(kMozUrlMime)) ||
           data.hasFormat(QString::fromLatin1(kNetscapeUrlMime));
}

bool OffersWindowHandle(const QMimeData& data) {
    return data.hasFormat(QString::fromLatin1(kWindowHandleMime));
}

std::optional<std::string> FirstLineOf(const QByteArray& bytes) {
    std::optional<std::string> line;
    ForEachLine(View(bytes), [&](std::string_view text) {
        line = NonEmpty(Trimmed(text));
        return true;
    });
    return line;
}

std::optional<std::string> FirstUriOfList(const QByteArray& bytes) {
    std::optional<std::string> uri;
    ForEachLine(View(bytes), [&](std::string_view line) {
        line = Trimmed(line);
        // False moves on to the next line, past blanks and # comments.
        if (line.empty() || line.front() == '#') return false;
        uri = std::string(line);
        return true;
    });
    return uri;
}

std::optional<std::string> FirstLineOfUtf16(const QByteArray& bytes) {
    QStringConverter::Encoding encoding = QStringConverter::Utf16LE;
    QByteArray body = bytes;
    if (body.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        body.remove(0, 2);
    } else if (body.startsWith("\xFF\xFE")) {
        body.remove(0, 2);
    }
    QStringDecoder decode(encoding);
    const QString text = decode(body);
    qsizetype end = 0;
    // A NUL ends the line too, so a terminator or anything after it stays out of the URL.
    while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n') &&
           !text[end].isNull())
        ++end;
    // The temporary string lives until the end of this statement, and NonEmpty copies out of it; a
    // Trimmed view kept any longer would dangle.
    return NonEmpty(Trimmed(text.left(end).toStdString()));
}

std::optional<std::string> ReadUrl(const QMimeData& data) {
    if (data.hasFormat(QString::fromLatin1(kUriListMime))) {
        // A format that is offered but holds no URL does not end the search; the next one is
        // tried.
        if (auto url = FirstUriOfList(data.data(QString::fromLatin1(kUriListMime)))) return url;
    }
    if (data.hasFormat(QString::fromLatin1(kMozUrlMime))) {
        if (auto url = FirstLineOfUtf16(data.data(QString::fromLatin1(kMozUrlMime)))) return url;
    }
    if (data.hasFormat(QString::fromLatin1(kNetscapeUrlMime))) {
        if (auto url = FirstLineOf(data.data(QString::fromLatin1(kNetscapeUrlMime)))) return url;
    }
    return std::nullopt;
}

std::optional<std::string> ReadNamesText(const QMimeData& data) {
    // Unlike ReadUrl, the first format offered decides, even if its data is empty.
    for (const char* type : {kNamesTextMime, kPlainTextMime}) {
        if (data.hasFormat(QString::fromLatin1(type)))
            return data.data(QString::fromLatin1(type)).toStdString();
    }
    return std::nullopt;
}

std::optional<std::string> ReadWindowHandleText(const QMimeData& data) {
    if (!OffersWindowHandle(data)) return std::nullopt;
    return data.data(QString::fromLatin1(kWindowHandleMime)).toStdString();
}

std::optional<SiteViewIdentity> ReadSourceView(const QMimeData& data) {
    if (!OffersWindowHandle(data)) return std::nullopt;
    return DecodeViewIdentity(data.data(QString::fromLatin1(kWindowHandleMime)));
}

}  // namespace editor
