// Lifetime tracking for observers.
//
// Anything that may outlive what it points at (a scheduled call, a tween, an event subscription,
// a reference held by another component) holds a Handle<T> instead of a raw pointer. A Handle
// reads as empty as soon as its target's life has ended, so a callback never runs on a gone
// object. Owners keep plain values or std::unique_ptr; Handles never own.
#pragma once

#include <memory>
#include <type_traits>

namespace rt {

// Base of every object that can be observed through a Handle. Not copyable: identity is the point.
class Trackable {
 public:
  Trackable() : life_(std::make_shared<char>(0)) {}
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() = default;

  std::weak_ptr<const void> lifeToken() const { return life_; }
  bool alive() const { return life_ != nullptr; }

 protected:
  // Ends the object's observable life early (for example when it is marked for destruction):
  // every Handle to it reads as empty from now on. Idempotent.
  void endLife() { life_.reset(); }

 private:
  std::shared_ptr<char> life_;
};

// Non-owning reference that knows when its target is gone. Cheap to copy.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  // REQUIRES: target is null or derives from Trackable.
  Handle(T* target) {  // NOLINT: implicit on purpose, like a pointer
    if (target) {
      target_ = target;
      token_ = static_cast<const Trackable*>(target)->lifeToken();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : target_(other.get()) {  // NOLINT
    if (target_) token_ = other.token();
  }

  // The target, or null once it is gone (or when the handle was never set).
  T* get() const { return token_.expired() ? nullptr : target_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

  // Dynamic cast that keeps the same life token; empty when the target is not a U.
  template <class U>
  Handle<U> as() const {
    Handle<U> out;
    if (auto* u = dynamic_cast<U*>(get())) out = Handle<U>(u);
    return out;
  }

  const std::weak_ptr<const void>& token() const { return token_; }
  void reset() { *this = Handle(); }

 private:
  T* target_ = nullptr;
  std::weak_ptr<const void> token_;
};

}  // namespace rt
