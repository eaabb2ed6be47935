#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::detail {

/// Values addressed by slot index plus generation, the scheme behind BodyId and JointId. A freed slot is
/// reused (the last freed first) with its generation one higher, so an id of the slot's earlier value
/// reads as missing. Generation 0 is never issued: it stays the empty id. Slots never move or shrink;
/// iteration is in index order, which the world relies on for a stable step.
template <typename T>
class SlotPool {
public:
    /// Takes a free slot, or a new one at the end; returns its index. The slot holds a default T.
    uint32_t Allocate() {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = uint32_t(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.generation += 1;
        if (slot.generation == 0) slot.generation = 1;  // after 2^32 reuses: skip the empty id
        slot.alive = true;
        ++live_;
        return index;
    }

    /// Frees a live slot: its value goes back to a default T (releasing what it owned).
    void Free(uint32_t index) {
        assert(IsAlive(index));
        Slot& slot = slots_[index];
        slot.alive = false;
        slot.value = T{};
        free_.push_back(index);
        --live_;
    }

    /// The live value of this index and generation, or nullptr (out of range, freed or reused).
    [[nodiscard]] T* Get(uint32_t index, uint32_t generation) {
        if (index >= slots_.size()) return nullptr;
        Slot& slot = slots_[index];
        return slot.alive && slot.generation == generation ? &slot.value : nullptr;
    }
    [[nodiscard]] const T* Get(uint32_t index, uint32_t generation) const {
        return const_cast<SlotPool*>(this)->Get(index, generation);
    }

    /// True when the slot at index holds a live value.
    [[nodiscard]] bool IsAlive(uint32_t index) const { return index < slots_.size() && slots_[index].alive; }
    /// The slot's current generation (that of its live value, or of the last one).
    [[nodiscard]] uint32_t Generation(uint32_t index) const { return slots_[index].generation; }

    /// The value in slot index, live or not; index < Capacity().
    [[nodiscard]] T& At(uint32_t index) { return slots_[index].value; }
    [[nodiscard]] const T& At(uint32_t index) const { return slots_[index].value; }

    /// Slots ever made (live and free).
    [[nodiscard]] size_t Capacity() const { return slots_.size(); }
    /// Live values.
    [[nodiscard]] size_t Count() const { return live_; }

    /// Calls f(index, value) for every live value in index order.
    template <typename F>
    void ForEachLive(F&& f) {
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].alive) f(i, slots_[i].value);
        }
    }
    template <typename F>
    void ForEachLive(F&& f) const {
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].alive) f(i, slots_[i].value);
        }
    }

private:
    struct Slot {
        uint32_t generation = 0;
        bool alive = false;
        T value{};
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

}  // namespace engine::detail
