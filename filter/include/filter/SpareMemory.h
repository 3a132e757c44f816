// Memory a settings load keeps for the next one: the blocks of the lists it replaced and the
// staging it filled, which the next load takes again instead of mapping fresh pages (each
// fresh page costs a fault and the kernel's zeroing, a large share of a load otherwise). A
// block taken again holds whatever it held; its user writes every byte it reads. Release
// gives everything back to the system, for an owner that expects no load for a while.
//
// Not locked: its owner uses it under its load lock.
#pragma once

#include "filter/MappedMemory.h"

#include <cstddef>
#include <vector>

namespace filter {

class SpareMemory {
public:
    // A block of at least `bytes`: the smallest kept one that is large enough, cut down
    // to `bytes` where it is much larger, else a new one.
    MappedMemory Take(std::size_t bytes);
    // The largest kept block, or none: for a buffer that grows as it fills.
    MappedMemory TakeLargest();
    void Give(MappedMemory memory);
    void Release();
    std::size_t Bytes() const;

private:
    std::vector<MappedMemory> kept_;
};

}  // namespace filter
