#include "filter/SpareMemory.h"

#include <algorithm>
#include <utility>

namespace filter {
namespace {

// More blocks than a load uses at once (its staging and one block per list) are not kept.
constexpr std::size_t kMostKept = 4;

}  // namespace

MappedMemory SpareMemory::Take(std::size_t bytes) {
    auto best = kept_.end();
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->Size() >= bytes && (best == kept_.end() || it->Size() < best->Size())) best = it;
    }
    if (best == kept_.end()) return MappedMemory(bytes);
    MappedMemory memory = std::move(*best);
    kept_.erase(best);
    // A block kept from a larger list: what it holds beyond this one's need goes back.
    if (memory.Size() > bytes + bytes / 16) memory.Shrink(bytes);
    return memory;
}

MappedMemory SpareMemory::TakeLargest() {
    if (kept_.empty()) return {};
    const auto largest = std::max_element(
        kept_.begin(), kept_.end(),
        [](const MappedMemory& a, const MappedMemory& b) { return a.Size() < b.Size(); });
    MappedMemory memory = std::move(*largest);
    kept_.erase(largest);
    return memory;
}

void SpareMemory::Give(MappedMemory memory) {
    if (memory.Size() == 0) return;
    kept_.push_back(std::move(memory));
    if (kept_.size() > kMostKept) {
        // The smallest goes: it saves the least.
        const auto smallest = std::min_element(
            kept_.begin(), kept_.end(),
            [](const MappedMemory& a, const MappedMemory& b) { return a.Size() < b.Size(); });
        kept_.erase(smallest);
    }
}

void SpareMemory::Release() { std::vector<MappedMemory>().swap(kept_); }

std::size_t SpareMemory::Bytes() const {
    std::size_t bytes = 0;
    for (const MappedMemory& memory : kept_) bytes += memory.Size();
    return bytes;
}

}  // namespace filter
