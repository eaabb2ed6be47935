#include "engine/core/Context.h"

namespace engine {

std::size_t detail::NextContextSlotId() {
    static std::size_t next = 0;
    return next++;
}

Context::Context() = default;

Context::~Context() {
    // Slots die with this context current, so what they release on the way finds its own run. A slot
    // made while others die (a destructor asking for one) is destroyed in the same loop.
    Context* previous = current_;
    current_ = this;
    while (!order_.empty()) {
        Made made = order_.back();
        order_.pop_back();
        slots_[made.id] = nullptr;  // a destructor that asks for its own slot gets a fresh one, freed below
        made.destroy(made.slot);
    }
    current_ = previous == this ? nullptr : previous;
}

void* Context::Create(std::size_t id, Make make, Destroy destroy) {
    if (id >= slots_.size()) slots_.resize(id + 1, nullptr);
    void* slot = make();
    // The constructor may itself have made slots (and grown the table): index again.
    slots_[id] = slot;
    order_.push_back({id, slot, destroy});
    return slot;
}

Context& Context::Default() {
    // Never destroyed: code running during static destruction at exit may still log or read the screen.
    static Context* context = new Context;
    return *context;
}

}  // namespace engine
