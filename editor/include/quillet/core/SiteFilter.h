// The filter field over the shown list: the rows whose names contain a text, without regard
// to letter case (the system's one case rule, platform/TextCase.h). It keeps the numbers of
// the rows it shows, in view order, and never a copy of a name; without a text it shows
// every row and keeps nothing.
//
// The view (the Qt model) observes the filter instead of the list editor: the filter turns
// the editor's changes into changes of the shown rows. Rows that come while a text is set
// (a new site, a paste, an undone deletion) are shown whatever their names, and a renamed
// row stays, so what the user just did never vanishes; a new text filters again.
//
// Costs (n rows, k shown): a new text that contains the old one looks only at the k rows
// shown; any other text at all n. A name is compared byte by byte while it is ASCII (host
// names are); a name with other characters is upper-cased first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillet/core/SiteListEditor.h"

namespace quillet::core {

// Whether `name` contains `upperNeedle` without regard to letter case; `upperNeedle` is
// platform::UpperCase of the text looked for.
bool ContainsNoCase(std::string_view name, std::string_view upperNeedle);

class SiteFilter final : public SiteListObserver {
public:
    explicit SiteFilter(SiteListEditor& rows);
    ~SiteFilter() override;
    SiteFilter(const SiteFilter&) = delete;
    SiteFilter& operator=(const SiteFilter&) = delete;

    // At most one observer; it hears of the shown rows' changes.
    void SetObserver(SiteListObserver* observer) { observer_ = observer; }
    SiteListEditor& Rows() const { return rows_; }

    // Shows the rows whose names contain text (all rows for an empty text): one reset.
    void SetText(std::string_view text);
    const std::string& Text() const { return text_; }
    bool IsActive() const { return !text_.empty(); }

    // The shown rows: how many, and the list row behind each.
    std::size_t Count() const { return IsActive() ? shown_.size() : rows_.Count(); }
    std::size_t ToRow(std::size_t shown) const { return IsActive() ? shown_[shown] : shown; }
    // The shown position of a list row, none when the filter hides it.
    std::optional<std::size_t> FromRow(std::size_t row) const;

    void ListChanging(const ListChange& change) override;
    void ListChanged(const ListChange& change) override;

private:
    void Refilter(bool narrowing);
    void Forward(bool changing, const ListChange& change);

    SiteListEditor& rows_;
    SiteListObserver* observer_ = nullptr;
    std::string text_;
    std::string upper_;
    std::vector<std::uint32_t> shown_;  // list rows, ascending; only while a text is set
    // The shown positions of rows a removal takes, between its two notices.
    std::vector<std::size_t> removed_;
};

// The default pane's counts: "12,345 sites" for the shown list, "120 of 12,345 sites"
// while the filter hides some ("1 site" for one).
std::string SiteCountsText(std::size_t shown, std::size_t total, bool filtered);

}  // namespace quillet::core
