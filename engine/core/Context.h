#pragma once

#include <cstddef>
#include <vector>

namespace engine {

namespace detail {
/// The next free slot id (one per slot type, handed out on the type's first lookup).
std::size_t NextContextSlotId();

template <class T>
std::size_t ContextSlotId() {
    static const std::size_t id = NextContextSlotId();
    return id;
}
}  // namespace detail

/// What one run of the game owns that would otherwise be global: the device settings, the screen, the
/// pointer, the events sink, the log sinks, the preferences, the tweens, the audio output, the current
/// physics scene, the engine and the registries of live components. Each module keeps its state in a
/// slot of its own type, declared in its .cpp and made on first use; the module's static facade reaches
/// it through Current(). Slots die in reverse order of creation, with this context current.
///
/// The app makes one context current at the start of main; every test fixture owns a fresh one for its
/// life (Scope), so nothing leaks from one test to the next. When none was made current, a process-wide
/// default context stands in (tools, benchmarks and code that predates contexts keep working).
///
/// A new service plugs in as a slot: `struct AdsState {...};` in its .cpp, reached with
/// `Context::Current().Get<AdsState>()` (or `scene.context().Get<AdsState>()` from a component).
/// Not thread-safe: one thread drives a context, as one thread runs the game.
class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    /// The slot of type T, made (default-constructed) on first use.
    template <class T>
    T& Get() {
        const std::size_t id = detail::ContextSlotId<T>();
        if (id < slots_.size() && slots_[id]) return *static_cast<T*>(slots_[id]);
        return *static_cast<T*>(Create(
            id, [] { return static_cast<void*>(new T()); }, [](void* p) { delete static_cast<T*>(p); }));
    }
    /// The slot of type T, or nullptr when nothing made it yet.
    template <class T>
    T* Find() const {
        const std::size_t id = detail::ContextSlotId<T>();
        return id < slots_.size() ? static_cast<T*>(slots_[id]) : nullptr;
    }

    /// The context made current last (the process default when none is).
    static Context& Current() { return current_ ? *current_ : Default(); }
    /// Makes this the current context (until another is made current, or this one dies).
    void MakeCurrent() { current_ = this; }
    bool IsCurrent() const { return &Current() == this; }

    /// Makes a context current for a scope and restores the previous one when the scope ends.
    class Scope {
    public:
        explicit Scope(Context& context) : previous_(current_) { context.MakeCurrent(); }
        ~Scope() { current_ = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Context* previous_;
    };

private:
    using Make = void* (*)();
    using Destroy = void (*)(void*);
    void* Create(std::size_t id, Make make, Destroy destroy);
    static Context& Default();

    struct Made {
        std::size_t id;
        void* slot;
        Destroy destroy;
    };
    std::vector<void*> slots_;  // by slot id; nullptr where none was made
    std::vector<Made> order_;   // creation order
    static inline Context* current_ = nullptr;
};

}  // namespace engine
