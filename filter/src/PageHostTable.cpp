#include "filter/PageHostTable.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filter {
namespace {

// Keys that do not apply. A place's "does not apply" never equals the request's
// counterpart key that does not apply either: the scan compares a place's comparedWhole
// with the request's rest and a place's rest with the request's comparedWhole.
constexpr std::uint32_t kNoWhole = 0;
constexpr std::uint32_t kNoComparedWhole = 1;
constexpr std::uint32_t kNoRest = 2;

// Tables a writer keeps at most without reusing: the published one, the one being made,
// and those readers still hold; enough that the lists never grow in a steady run.
constexpr std::size_t kExpectedTables = 8;

// Tables are sized for places in steps of this many (a multiple of four, the scan's step),
// so a table needs room again only when windows come beyond a step, not with each window.
constexpr std::size_t kPlaceStep = 16;

// Equal bytes of two hosts of n bytes; 32 bytes from each are readable (a host buffer, or a
// place's text with its room for any host).
bool SameBytes(const char* a, const char* b, std::size_t n) {
#if defined(__SSE2__)
    if (n <= 32) {
        const auto load = [](const char* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const auto same =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(a), load(b)))) |
            (static_cast<std::uint32_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(load(a + 16), load(b + 16))))
             << 16);
        const auto wanted = static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1);
        return (same & wanted) == wanted;
    }
#endif
    return std::memcmp(a, b, n) == 0;
}

bool RestEquals(std::string_view withW, std::size_t dot, std::string_view other) {
    const std::string_view rest = withW.substr(dot + 1);
    return rest.size() == other.size() && std::memcmp(rest.data(), other.data(), rest.size()) == 0;
}

bool IsPlain(const HostFacts& facts) { return facts.ascii && !facts.hasNul; }

}  // namespace

PageHostTable::PageHostTable() {
    owned_.reserve(kExpectedTables);
    free_.reserve(kExpectedTables);
    retired_.reserve(kExpectedTables);
    owned_.push_back(std::make_unique<Table>());
    Reserve(*owned_.back(), 0);
    published_.store(owned_.back().get(), std::memory_order_release);
}

PageHostTable::~PageHostTable() = default;

inline PageHostTable::Keys PageHostTable::KeysOf(std::string_view host, const HostFacts& facts) {
    if (!IsPlain(facts)) return Keys{kNoWhole, kNoComparedWhole, kNoRest};
    const auto whole = static_cast<std::uint32_t>(facts.hash);
    const bool w = !host.empty() && host.front() == 'W';
    return Keys{whole, facts.longerThanFour && !w ? whole : kNoComparedWhole,
                facts.longerThanFour && w && facts.dot != std::string_view::npos
                    ? static_cast<std::uint32_t>(facts.restHash)
                    : kNoRest};
}

// The rule on a place and a request host, both plain ASCII in capitals: equal bytes, or
// equal once the leading label of the one that begins with 'W' is dropped.
bool PageHostTable::RuleHolds(const Place& place, const HostBuffer& requestHost) {
    if (!place.present || !place.plain) return false;
    const std::string_view s(place.text.data(), place.length);
    const std::string_view h = requestHost.View();
    if (s.size() == h.size() && SameBytes(s.data(), h.data(), h.size())) return true;
    const HostFacts& sf = place.facts;
    const HostFacts& hf = requestHost.facts;
    if (!hf.longerThanFour || !sf.longerThanFour) return false;
    const bool hW = h.front() == 'W';
    if (hW == (s.front() == 'W')) return false;
    if (hW) return hf.dot != std::string_view::npos && RestEquals(h, hf.dot, s);
    return sf.dot != std::string_view::npos && RestEquals(s, sf.dot, h);
}

bool PageHostTable::Matches(const Table& table, const HostBuffer& requestHost) {
    if (table.hosts == 0) return false;
    const HostFacts& hf = requestHost.facts;
    const std::string_view h = requestHost.View();
    if (!IsPlain(hf)) {
        // The rule itself on every host: case-insensitive equality of texts that are not
        // plain ASCII cannot be told by hashes.
        for (std::size_t i = 0; i < table.count; ++i) {
            const Place& place = table.places[i];
            if (place.present && IsSameSiteText(std::string_view(place.text.data(), place.length),
                                                place.facts, h, hf))
                return true;
        }
        return false;
    }
    const Keys request = KeysOf(h, hf);
#if defined(__SSE2__)
    const __m128i whole = _mm_set1_epi32(static_cast<int>(request.whole));
    const __m128i rest = _mm_set1_epi32(static_cast<int>(request.rest));
    const __m128i comparedWhole = _mm_set1_epi32(static_cast<int>(request.comparedWhole));
    const auto load = [](const std::vector<std::uint32_t>& keys, std::size_t i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys.data() + i));
    };
    for (std::size_t i = 0; i < table.count; i += 4) {
        const __m128i agree =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(load(table.whole, i), whole),
                                      _mm_cmpeq_epi32(load(table.comparedWhole, i), rest)),
                         _mm_cmpeq_epi32(load(table.rest, i), comparedWhole));
        for (auto bits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(agree))); bits != 0;
             bits &= bits - 1) {
            if (RuleHolds(table.places[i + static_cast<std::size_t>(std::countr_zero(bits))],
                          requestHost))
                return true;
        }
    }
#else
    for (std::size_t i = 0; i < table.count; ++i) {
        if ((table.whole[i] == request.whole || table.comparedWhole[i] == request.rest ||
             table.rest[i] == request.comparedWhole) &&
            RuleHolds(table.places[i], requestHost))
            return true;
    }
#endif
    if (table.unusual == 0) return false;
    for (std::size_t i = 0; i < table.count; ++i) {
        const Place& place = table.places[i];
        if (place.present && !place.plain &&
            IsSameSiteText(std::string_view(place.text.data(), place.length), place.facts, h, hf))
            return true;
    }
    return false;
}

bool PageHostTable::AnySameSite(const HostBuffer& requestHost) const {
    const auto table = readers_.Protect(published_);
    return Matches(*table, requestHost);
}

std::size_t PageHostTable::AddPlace() {
    if (!unused_.empty()) {
        const std::size_t place = unused_.back();
        unused_.pop_back();
        return place;
    }
    places_.emplace_back();
    // Room for any host, so that recording one never allocates.
    places_.back().text.reserve(sizeof(HostBuffer::text) + 1);
    // Every table not yet holding this place takes it, empty, when it is next published.
    changedIn_.push_back(version_ + 1);
    return places_.size() - 1;
}

void PageHostTable::RemovePlace(std::size_t place) {
    Set(place, nullptr);
    unused_.push_back(place);
}

void PageHostTable::Set(std::size_t at, const PageHost* host) {
    Place& place = places_[at];
    if (place.present) {
        --hosts_;
        if (!place.plain) --unusual_;
    }
    place.present = host != nullptr;
    if (host) {
        place.text.assign(host->Text());
        place.facts = host->Facts();
        place.length = static_cast<std::uint32_t>(host->Text().size());
        place.plain = IsPlain(place.facts);
        ++hosts_;
        if (!place.plain) ++unusual_;
    }
    changedIn_[at] = version_ + 1;
}

void PageHostTable::Reserve(Table& table, std::size_t count) const {
    if (count <= table.places.size() && !table.places.empty()) return;
    const std::size_t keys = (count / kPlaceStep + 1) * kPlaceStep;
    if (table.whole.size() < keys) {
        // Places beyond those in use never match.
        table.whole.resize(keys, kNoWhole);
        table.comparedWhole.resize(keys, kNoComparedWhole);
        table.rest.resize(keys, kNoRest);
    }
    while (table.places.size() < keys) {
        table.places.emplace_back();
        table.places.back().text.reserve(sizeof(HostBuffer::text) + 1);
    }
}

void PageHostTable::Copy(const Place& from, std::size_t at, Table& to) const {
    Place& place = to.places[at];
    place.present = from.present;
    place.plain = from.plain;
    place.facts = from.facts;
    place.length = from.length;
    place.text.assign(from.text);
    const Keys keys = from.present
                          ? KeysOf(std::string_view(from.text.data(), from.length), from.facts)
                          : Keys{kNoWhole, kNoComparedWhole, kNoRest};
    to.whole[at] = keys.whole;
    to.comparedWhole[at] = keys.comparedWhole;
    to.rest[at] = keys.rest;
}

PageHostTable::Table* PageHostTable::FreeTable() {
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
    Table* table = free_.back();
    free_.pop_back();
    return table;
}

void PageHostTable::Publish() {
    Table* table = FreeTable();
    Reserve(*table, places_.size());
    // Only what changed since this table was last published.
    for (std::size_t i = 0; i < places_.size(); ++i) {
        if (changedIn_[i] > table->version) Copy(places_[i], i, *table);
    }
    table->count = places_.size();
    table->hosts = hosts_;
    table->unusual = unusual_;
    table->version = ++version_;
    retired_.push_back(published_.exchange(table, std::memory_order_seq_cst));
}

std::size_t PageHostTable::PublishedSize() const {
    const auto table = readers_.Protect(published_);
    return table->hosts;
}

}  // namespace filter
