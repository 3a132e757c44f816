#include "filter/PageHostTable.h"

#include "filter/HostHash.h"

#include <pthread.h>

#include <cstring>
#include <utility>

namespace filter {
namespace {

// The reader's first slot, from its thread's identity: threads spread over the slots
// without any per-thread state, and a thread that finds its slot taken tries the next.
std::size_t FirstSlot(std::size_t slots) {
    const auto self = static_cast<std::uint64_t>(pthread_self());
    return static_cast<std::size_t>((self * 0x9E3779B97F4A7C15ull) >> 40) % slots;
}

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

const PageHostTable::Table* PageHostTable::Acquire(HazardSlot*& slot) const {
    std::size_t index = FirstSlot(kSlots);
    for (;;) {
        const Table* table = published_.load(std::memory_order_acquire);
        HazardSlot& candidate = slots_[index];
        const Table* none = nullptr;
        if (candidate.held.compare_exchange_strong(none, table, std::memory_order_seq_cst)) {
            // Announced; the table is safe once it is still the published one, as a writer
            // that retires it afterwards sees the announcement.
            if (published_.load(std::memory_order_seq_cst) == table) {
                slot = &candidate;
                return table;
            }
            candidate.held.store(nullptr, std::memory_order_release);
            continue;
        }
        index = (index + 1) % kSlots;  // another reader's slot right now
    }
}

bool PageHostTable::Held(const Table* table) const {
    for (const HazardSlot& slot : slots_) {
        if (slot.held.load(std::memory_order_seq_cst) == table) return true;
    }
    return false;
}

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
    HazardSlot* slot = nullptr;
    const Table* table = Acquire(slot);
    const bool same = Matches(*table, requestHost);
    slot->held.store(nullptr, std::memory_order_release);
    return same;
}

void PageHostTable::Draft() {
    if (free_.empty()) {
        for (auto it = retired_.begin(); it != retired_.end();) {
            if (Held(*it)) {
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
    HazardSlot* slot = nullptr;
    const Table* table = Acquire(slot);
    const std::size_t size = table->entries.size();
    slot->held.store(nullptr, std::memory_order_release);
    return size;
}

}  // namespace filter
