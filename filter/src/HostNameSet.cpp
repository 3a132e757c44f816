#include "filter/HostNameSet.h"

#include "filter/HostHash.h"
#include "platform/TextCase.h"

#include <cstring>
#include <string>

namespace filter {

void HostNameSet::Builder::Add(std::string_view name) {
    ++count_;
    if (table_.AddAscii(name)) return;
    std::string upper = platform::UpperCase(name);
    // Some letters capitalise to ASCII (dotless i); what stays non-ASCII, or is empty or
    // too long for the table, is sorted.
    if (!table_.AddAscii(upper)) others_.Append(upper);
}

void HostNameSet::GiveMemoryTo(SpareMemory& spare) {
    table_.GiveMemoryTo(spare);
    others_.Clear();
    size_ = 0;
}

HostNameSet HostNameSet::Builder::Build() {
    HostNameSet set;
    set.table_ = table_.Build();
    others_.Sort();
    set.others_.Swap(others_);
    set.size_ = count_;
    count_ = 0;
    return set;
}

// The host's unit keys, when every one is ASCII, looked up as capitals.
bool HostNameSet::TableContainsKeysOf(std::string_view host) const {
    // The table reads kKeyReadable bytes of a short key whatever its length.
    char buffer[2 * kHostChars + PackedNameTable::kKeyReadable];
    std::string large;
    char* key = buffer;
    if (host.size() + PackedNameTable::kKeyReadable > sizeof buffer) {
        large.resize(host.size() + PackedNameTable::kKeyReadable);
        key = large.data();
    }
    std::size_t n = 0;
    for (std::size_t i = 0; i < host.size();) {
        const auto c = static_cast<unsigned char>(host[i]);
        if (c < 0x80) {
            key[n++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
            ++i;
            continue;
        }
        const std::uint32_t unit = platform::NoCaseKey(host, i);
        if (unit >= 0x80) return false;  // equal to no ASCII name
        key[n++] = static_cast<char>(unit);
    }
    return table_.Find(key, n, HashHost(std::string_view(key, n)));
}

bool HostNameSet::Contains(std::string_view host) const {
    if (!table_.Empty()) {
        // An ASCII host, the usual one: its capitals are its keys, taken with their hash in
        // one pass. The table reads kKeyReadable bytes of a short key.
        char key[2 * kHostChars + PackedNameTable::kKeyReadable];
        std::uint64_t hash = 0;
        if (host.size() + PackedNameTable::kKeyReadable <= sizeof key &&
            PackedNameTable::CapitalsOf(host, key, hash)) {
            if (table_.Find(key, host.size(), hash)) return true;
        } else if (TableContainsKeysOf(host)) {
            return true;
        }
    }
    return !others_.Empty() && others_.Contains(host);
}

bool HostNameSet::Contains(std::string_view host, bool ascii, std::uint64_t hash) const {
    if (!ascii) return Contains(host);
    if (host.empty()) return !others_.Empty() && others_.Contains(host);
    // The table reads kKeyReadable bytes of a short key whatever its length.
    char key[PackedNameTable::kKeyReadable] = {};
    const char* readable = host.data();
    if (host.size() <= sizeof key) {
        std::memcpy(key, host.data(), host.size());
        readable = key;
    }
    if (table_.Find(readable, host.size(), hash)) return true;
    return !others_.Empty() && others_.Contains(host, true, hash);
}

}  // namespace filter
