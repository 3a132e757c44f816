#include "filter/PageHostTable.h"

#include "filter/HostHash.h"

#include <cstring>
#include <utility>

namespace filter {
namespace {

bool RestEquals(std::string_view withW, std::size_t dot, std::string_view other) {
    const std::string_view rest = withW.substr(dot + 1);
    return rest.size() == other.size() && std::memcmp(rest.data(), other.data(), rest.size()) == 0;
}

// Tables a writer keeps at most without reusing: the published one, the draft, and those
// readers still hold; enough that the lists never grow in a steady run.
constexpr std::size_t kExpectedTables = 8;

}  // namespace

PageHostTable::PageHostTable() {
    owned_.reserve(kExpectedTables);
    free_.reserve(kExpectedTables);
    retired_.reserve(kExpectedTables);
    owned_.push_back(std::make_unique<Table>());
    published_.store(owned_.back().get(), std::memory_order_release);
}

PageHostTable::~PageHostTable() = default;

bool PageHostTable::Matches(const Table& table, const HostBuffer& requestHost) {
    const std::string_view h = requestHost.View();
    const HostFacts& hf = requestHost.facts;
    const bool hSimple = hf.ascii && !hf.hasNul;
    const bool hW = !h.empty() && h[0] == 'W';
    // The request's rest after its first '.', hashed only when the rule may compare it.
    std::uint64_t hRestHash = 0;
    bool hRestHashed = false;
    for (const Entry& e : table.entries) {
        const std::string_view s = table.HostAt(e);
        if (!(hSimple && e.simple)) {
            if (IsSameSiteText(s, e.facts, h, hf)) return true;
            continue;
        }
        if (e.facts.hash == hf.hash && e.length == h.size() &&
            std::memcmp(s.data(), h.data(), h.size()) == 0)
            return true;
        if (!hf.longerThanFour || !e.facts.longerThanFour || hW == e.startsWithW) continue;
        if (hW) {
            if (hf.dot == std::string_view::npos) continue;
            if (!hRestHashed) {
                hRestHash = HashHost(h.substr(hf.dot + 1));
                hRestHashed = true;
            }
            if (hRestHash == e.facts.hash && RestEquals(h, hf.dot, s)) return true;
        } else if (e.facts.dot != std::string_view::npos && e.restHash == hf.hash &&
                   RestEquals(s, e.facts.dot, h)) {
            return true;
        }
    }
    return false;
}

bool PageHostTable::AnySameSite(const HostBuffer& requestHost) const {
    const auto table = readers_.Protect(published_);
    return Matches(*table, requestHost);
}

void PageHostTable::Draft() {
    if (free_.empty()) {
        for (auto it = retired_.begin(); it != retired_.end();) {
            if (readers_.Holds(*it)) {
                ++it;
            } else {
                free_.push_back(*it);
                it = retired_.erase(it);
            }
        }
    }
    if (free_.empty()) {
        owned_.push_back(std::make_unique<Table>());
        free_.push_back(owned_.back().get());
    }
    draft_ = free_.back();
    free_.pop_back();
    draft_->entries.clear();
    draft_->text.clear();
}

void PageHostTable::Add(const PageHost& host) {
    const std::string& text = host.Text();
    Entry entry;
    entry.facts = host.Facts();
    entry.restHash = entry.facts.dot == std::string_view::npos
                         ? 0
                         : HashHost(std::string_view(text).substr(entry.facts.dot + 1));
    entry.offset = static_cast<std::uint32_t>(draft_->text.size());
    entry.length = static_cast<std::uint32_t>(text.size());
    entry.simple = entry.facts.ascii && !entry.facts.hasNul;
    entry.startsWithW = !text.empty() && text[0] == 'W';
    draft_->text.append(text);
    draft_->text.push_back('\0');
    draft_->entries.push_back(entry);
}

void PageHostTable::Publish() {
    Table* previous =
        published_.exchange(std::exchange(draft_, nullptr), std::memory_order_seq_cst);
    retired_.push_back(previous);
}

std::size_t PageHostTable::PublishedSize() const {
    const auto table = readers_.Protect(published_);
    return table->entries.size();
}

}  // namespace filter
