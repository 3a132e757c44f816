// The sites of one Copy or one drag as a QMimeData that renders its formats only when a
// reader asks for one (SiteMime.h has the types): the names text is stored once, and the
// address, the URI list and the UTF-16 address are made from it on request.
//
// In a drag, "WINDOW_HANDLE" names the view the drag started in, and the address is
// "http://" followed by the first line of the text (the first dragged site). On the
// clipboard, "WINDOW_HANDLE" carries the names text, and the address is offered only when
// exactly one site was copied.
#pragma once

#include <QMimeData>
#include <memory>
#include <optional>
#include <string>

#include "editor/SiteMime.h"

namespace editor {

class SiteDataObject : public QMimeData {
    Q_OBJECT

public:
    static std::unique_ptr<SiteDataObject> ForDrag(std::string namesText,
                                                   const SiteViewIdentity& source);
    static std::unique_ptr<SiteDataObject> ForClipboard(std::string namesText, bool oneSite);

    const std::string& Text() const { return text_; }
    std::optional<SiteViewIdentity> Source() const { return source_; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    SiteDataObject(std::string text, std::optional<SiteViewIdentity> source, bool offersUrl);

    std::string text_;
    std::optional<SiteViewIdentity> source_;  // a drag's; none on the clipboard
    bool offersUrl_;
};

}  // namespace editor
