/*
 * Carries one text of site names as mime data and renders it in the format a receiver asks for.
 * Drags and clipboard copies differ in two ways: a drag knows its source view and offers the
 * address, while a copy has no source and offers the address for a single site only. The formats
 * listed and the formats rendered must be kept in step.
 */
#include "editor/SiteDataObject.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace editor {
namespace {

QString Type(const char* type) { return QString::fromLatin1(type); }

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SiteDataObject::SiteDataObject(std::string text, std::optional<SiteViewIdentity> source,
                               bool offersUrl)
    : text_(std::move(text)), source_(source), offersUrl_(offersUrl) {}

std::unique_ptr<SiteDataObject> SiteDataObject::ForDrag(std::string namesText,
                                                        const SiteViewIdentity& source) {
    return std::unique_ptr<SiteDataObject>(new SiteDataObject(std::move(namesText), source, true));
}

std::unique_ptr<SiteDataObject> SiteDataObject::ForClipboard(std::string namesText, bool oneSite) {
    return std::unique_ptr<SiteDataObject>(
        new SiteDataObject(std::move(namesText), std::nullopt, oneSite));
}

QStringList SiteDataObject::formats() const {
    // The order of the system's format enumeration: the text, the address, the source.
    QStringList types = {Type(kNamesTextMime), Type(kPlainTextMime)};
    if (offersUrl_) types << Type(kUriListMime) << Type(kMozUrlMime);
    types << Type(kWindowHandleMime);
    return types;
}

bool SiteDataObject::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

QVariant SiteDataObject::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType == Type(kNamesTextMime) || mimeType == Type(kPlainTextMime)) {
        if (type.id() == QMetaType::QString) return QString::fromStdString(text_);
        return Bytes(text_);
    }
    if (mimeType == Type(kWindowHandleMime)) {
        // Without a source view, as on the clipboard, this type is still offered but carries the
        // names text.
        return source_ ? EncodeViewIdentity(*source_) : Bytes(text_);
    }
    // Matches formats(): a copy of several sites answers requests for an address with an empty
    // variant.
    if (!offersUrl_) return {};
    const std::string url = UrlOfNamesText(text_);
    if (mimeType == Type(kUriListMime)) return UriListOf(url);
    if (mimeType == Type(kMozUrlMime)) {
        // Only the text before the first carriage return is passed; without one, find gives npos
        // and substr takes it all.
        return MozUrlOf(url, std::string_view(text_).substr(0, text_.find('\r')));
    }
    return {};
}

}  // namespace editor
