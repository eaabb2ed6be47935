#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

/// A weak handle to an object that reads as empty once the object is destroyed.
/// Holders of a Ref never own the object; test it before every use.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* object = nullptr) {
        ptr_ = object;
        life_ = object ? static_cast<const Object*>(object)->LifeToken() : std::weak_ptr<const void>();
    }

    /// The object, or nullptr when empty or destroyed.
    T* Get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace engine
