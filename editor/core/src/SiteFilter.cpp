/*
 * Puts a text filter between the rows of a SiteListEditor and the observer that displays them.
 * While a filter text is set, shown_ holds the visible row numbers in ascending order, and notices
 * about rows are translated into positions in shown_ before they go on; without a text they pass
 * unchanged. Changes come in pairs: ListChanging works with the old numbering, while ListChanged
 * first brings shown_ up to date and then reports. SetText rebuilds or narrows shown_ between two
 * Reset notices.
 */
#include "quillet/core/SiteFilter.h"

#include <algorithm>
#include <cstring>

#include "platform/TextCase.h"

namespace quillet::core {
namespace {

constexpr unsigned char Upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c;
}

bool IsAscii(std::string_view text) {
    // Eight bytes at a time: any byte with its top bit set makes the text non-ASCII.
    std::size_t i = 0;
    std::uint64_t any = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // memcpy reads the word at any alignment. Byte order does not matter, since the mask tests
        // the same bit in each byte.
        std::memcpy(&word, text.data() + i, sizeof word);
        any |= word;
    }
    for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
    return (any & 0x8080808080808080ull) == 0;
}

// The needle must not be empty, as its first byte is read unchecked, and must be in capitals
// already, as only the name's bytes go through Upper.
bool ContainsAscii(std::string_view name, std::string_view upperNeedle) {
    const std::size_t m = upperNeedle.size();
    if (m > name.size()) return false;
    const auto first = static_cast<unsigned char>(upperNeedle[0]);
    // The two bytes the first character can be in the name: its capital and its small letter.
    const unsigned char small =
        first >= 'A' && first <= 'Z' ? static_cast<unsigned char>(first + 0x20) : first;
    const char* data = name.data();
    // The length test above keeps this from wrapping. For "news.bbc" and "BBC" it is 8 - 3 = 5,
    // the last start where three bytes still fit, and the match is found there.
    const std::size_t last = name.size() - m;
    for (std::size_t i = 0; i <= last; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c != first && c != small) continue;
        std::size_t j = 1;
        while (j < m && Upper(static_cast<unsigned char>(data[i + j])) ==
                            static_cast<unsigned char>(upperNeedle[j]))
            ++j;
        if (j == m) return true;
    }
    return false;
}

}  // namespace

bool ContainsNoCase(std::string_view name, std::string_view upperNeedle) {
    if (upperNeedle.empty()) return true;
    if (IsAscii(name)) {
        // An ASCII name upper-cases to ASCII: a needle with other bytes is never in it.
        return IsAscii(upperNeedle) && ContainsAscii(name, upperNeedle);
    }
    // SetText folds the filter text with the same platform call, so both sides are upper-cased
    // alike.
    return platform::UpperCase(name).find(upperNeedle) != std::string::npos;
}

// The filter holds the editor's observer place until its destructor clears it, so the editor must
// outlive the filter.
SiteFilter::SiteFilter(SiteListEditor& rows) : rows_(rows) { rows_.SetObserver(this); }

SiteFilter::~SiteFilter() { rows_.SetObserver(nullptr); }

// Gives the position of an editor row among the shown rows, or nothing for a hidden one. With
// shown_ {2, 5, 9}, row 5 gives 1 and row 6 gives nothing. The binary search needs shown_
// ascending.
std::optional<std::size_t> SiteFilter::FromRow(std::size_t row) const {
    if (!IsActive()) return row < rows_.Count() ? std::optional<std::size_t>(row) : std::nullopt;
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), row);
    if (at == shown_.end() || *at != row) return std::nullopt;
    return static_cast<std::size_t>(at - shown_.begin());
}

void SiteFilter::Forward(bool changing, const ListChange& change) {
    if (observer_ == nullptr) return;
    if (changing) {
        observer_->ListChanging(change);
    } else {
        observer_->ListChanged(change);
    }
}

void SiteFilter::Refilter(bool narrowing) {
    if (!IsActive()) {
        std::vector<std::uint32_t>().swap(shown_);
        return;
    }
    if (narrowing) {
        // Every row the new text shows is shown already.
        std::size_t kept = 0;
        for (const std::uint32_t row : shown_) {
            // kept never runs ahead of the row being read, so the vector can be packed in place.
            if (ContainsNoCase(rows_.Name(row), upper_)) shown_[kept++] = row;
        }
        shown_.resize(kept);
        return;
    }
    shown_.clear();
    const std::size_t count = rows_.Count();
    for (std::size_t row = 0; row < count; ++row) {
        if (ContainsNoCase(rows_.Name(row), upper_))
            shown_.push_back(static_cast<std::uint32_t>(row));
    }
}

void SiteFilter::SetText(std::string_view text) {
    std::string upper = platform::UpperCase(text);
    // Worked out before upper_ changes. A name with "BBC" in it also has "BB", so going from "BB"
    // to "BBC" tests only the shown rows; the way back tests them all.
    const bool narrowing = IsActive() && !upper.empty() && upper.find(upper_) != std::string::npos;
    Forward(true, ListChange::Reset());
    text_.assign(text);
    upper_ = std::move(upper);
    Refilter(narrowing);
    Forward(false, ListChange::Reset());
}

void SiteFilter::ListChanging(const ListChange& change) {
    if (!IsActive()) {
        Forward(true, change);
        return;
    }
    switch (change.kind) {
        case ListChange::Kind::Inserted: {
            const auto at = std::lower_bound(shown_.begin(), shown_.end(), change.first);
            Forward(true, ListChange::Inserted(static_cast<std::size_t>(at - shown_.begin()),
                                               change.count));
            break;
        }
        case ListChange::Kind::Removed: {
            // The positions are looked up while shown_ has the old numbering, and removed_ keeps
            // them for the matching ListChanged. If no removed row is shown, the observer hears
            // nothing.
            removed_.clear();
            for (std::size_t row : change.rows) {
                if (const std::optional<std::size_t> shown = FromRow(row))
                    removed_.push_back(*shown);
            }
            if (!removed_.empty()) {
                Forward(true, ListChange::Removed(removed_));
            }
            break;
        }
        case ListChange::Kind::RowChanged:
            if (const std::optional<std::size_t> shown = FromRow(change.first))
                Forward(true, ListChange::Row(*shown));
            break;
        default:
            Forward(true, change);
            break;
    }
}

void SiteFilter::ListChanged(const ListChange& change) {
    if (!IsActive()) {
        Forward(false, change);
        return;
    }
    switch (change.kind) {
        case ListChange::Kind::Inserted: {
            // The rows after the new ones move on; the new ones are shown.
            const auto at = std::lower_bound(shown_.begin(), shown_.end(), change.first);
            const auto position = static_cast<std::size_t>(at - shown_.begin());
            // With shown_ {1, 4} and two rows inserted at 3, row 4 becomes 6 and the result is {1,
            // 3, 4, 6}. New rows skip the text test until a later Refilter.
            for (auto row = at; row != shown_.end(); ++row)
                *row += static_cast<std::uint32_t>(change.count);
            std::vector<std::uint32_t> added(change.count);
            for (std::size_t i = 0; i < change.count; ++i)
                added[i] = static_cast<std::uint32_t>(change.first + i);
            shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(position), added.begin(),
                          added.end());
            Forward(false, ListChange::Inserted(position, change.count));
            break;
        }
        case ListChange::Kind::Removed: {
            // Each shown row that stays moves up by the removed rows before it.
            std::size_t kept = 0;
            std::size_t gone = 0;  // removed rows before the current one
            // change.rows must be ascending, as gone only moves forward. With shown_ {1, 4, 6} and
            // rows 2 and 4 removed, 1 stays, 4 drops out and 6 becomes 4.
            for (const std::uint32_t row : shown_) {
                while (gone < change.rows.size() && change.rows[gone] < row) ++gone;
                if (gone < change.rows.size() && change.rows[gone] == row) continue;
                shown_[kept++] = row - static_cast<std::uint32_t>(gone);
            }
            shown_.resize(kept);
            if (!removed_.empty()) {
                Forward(false, ListChange::Removed(removed_));
            }
            removed_.clear();
            break;
        }
        case ListChange::Kind::Reset:
            Refilter(false);
            Forward(false, change);
            break;
        case ListChange::Kind::Sorted: {
            // change.from gives the old row for each new one, and to is its inverse. With from {2,
            // 0, 1}, shown rows {0, 2} move to {1, 0}, sorted {0, 1}, and the observer gets {1,
            // 0}: its two rows changed places.
            std::vector<std::uint32_t> to(change.from.size());
            for (std::uint32_t row = 0; row < change.from.size(); ++row) to[change.from[row]] = row;
            const std::vector<std::uint32_t> before = std::move(shown_);
            shown_.clear();
            shown_.reserve(before.size());
            for (const std::uint32_t row : before) shown_.push_back(to[row]);
            std::sort(shown_.begin(), shown_.end());
            // Where each shown row was among the rows shown before.
            std::vector<std::uint32_t> from(shown_.size());
            for (std::size_t i = 0; i < shown_.size(); ++i) {
                const std::uint32_t old = change.from[shown_[i]];
                from[i] = static_cast<std::uint32_t>(
                    std::lower_bound(before.begin(), before.end(), old) - before.begin());
            }
            ListChange shownChange = ListChange::Sorted();
            shownChange.from = from;
            Forward(false, shownChange);
            break;
        }
        case ListChange::Kind::RowChanged:
            if (const std::optional<std::size_t> shown = FromRow(change.first))
                Forward(false, ListChange::Row(*shown));
            break;
        case ListChange::Kind::HeaderImage:
            Forward(false, change);
            break;
    }
}

std::string SiteCountsText(std::size_t shown, std::size_t total, bool filtered) {
    const auto grouped = [](std::size_t value) {
        std::string digits = std::to_string(value);
        // Signed, so that it can fall below zero and end the loop. "1234567" gets a comma at 4,
        // then at 1: "1,234,567".
        for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<std::size_t>(at), ",");
        return digits;
    };
    const std::string noun = total == 1 ? " site" : " sites";
    if (filtered) return grouped(shown) + " of " + grouped(total) + noun;
    return grouped(total) + noun;
}

}  // namespace quillet::core
