// Lock-free reading of a published object that its writer replaces now and then: the reader
// announces the object it reads in a hazard slot (one compare-and-swap on a slot that, as a
// rule, no other thread uses at that moment) and checks that it is still the published one;
// a writer frees or reuses a replaced object only once no slot names it. So an object never
// changes or goes while it is read, and reading takes no lock.
//
// Readers: any thread, any number at once (more than kSlots at the very same moment wait
// for a free slot). Writers: one at a time, under a lock of their own; they publish with an
// exchange of the atomic pointer, then ask Holds before they free or reuse the old object.
#pragma once

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace filter {

template <class T>
class HazardSlots {
    // One cache line each, so readers on different slots never share a line.
    struct alignas(64) Slot {
        std::atomic<const T*> held{nullptr};
    };

public:
    static constexpr std::size_t kSlots = 32;

    // The published object, safe to read while the guard lives.
    class Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { slot_->held.store(nullptr, std::memory_order_release); }
        const T& operator*() const { return *object_; }
        const T* operator->() const { return object_; }

    private:
        friend class HazardSlots;
        Guard(Slot* slot, const T* object) : slot_(slot), object_(object) {}
        Slot* slot_;
        const T* object_;
    };

    Guard Protect(const std::atomic<T*>& published) const {
        std::size_t index = FirstSlot();
        for (;;) {
            const T* object = published.load(std::memory_order_acquire);
            Slot& slot = slots_[index];
            const T* none = nullptr;
            if (slot.held.compare_exchange_strong(none, object, std::memory_order_seq_cst)) {
                // Announced; the object is safe once it is still the published one, as a
                // writer that replaces it afterwards sees the announcement.
                if (published.load(std::memory_order_seq_cst) == object) return {&slot, object};
                slot.held.store(nullptr, std::memory_order_release);
                continue;
            }
            index = (index + 1) % kSlots;  // another reader's slot right now
        }
    }

    // For the writer, after it has published another object.
    bool Holds(const T* object) const {
        for (const Slot& slot : slots_) {
            if (slot.held.load(std::memory_order_seq_cst) == object) return true;
        }
        return false;
    }

private:
    // The reader's first slot, from its thread's identity: threads spread over the slots
    // without any per-thread state, and a thread that finds its slot taken tries the next.
    static std::size_t FirstSlot() {
        const auto self = static_cast<std::uint64_t>(pthread_self());
        return static_cast<std::size_t>((self * 0x9E3779B97F4A7C15ull) >> 40) % kSlots;
    }

    mutable std::array<Slot, kSlots> slots_;
};

}  // namespace filter
