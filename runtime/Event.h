// Events: a multicast callback list split in two faces. Sink<Args...> is what subscribers see
// (add and remove); Event<Owner, Args...> is a Sink that only Owner may raise, so a public event
// member tells everyone when something happened without letting anyone else claim it did.
// Raising from outside the owner is a compile error.
//
// add() returns a move-only Subscription that removes the handler when it is reset or destroyed,
// so a component simply keeps its subscriptions as members (subscribe on enable, reset on
// disable). Raising walks a snapshot of the list: a handler may add or remove handlers (itself
// included) while the event runs; handlers removed during a raise are skipped, handlers added
// during a raise first run on the next one. Raising with no subscriber does nothing.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rt {

namespace detail {
struct EventSlots {
  struct Slot {
    std::uint64_t id;
    std::shared_ptr<void> fn;  // std::function<void(Args...)>, type-erased for Subscription
  };
  std::vector<Slot> slots;
  std::uint64_t nextId = 1;

  void remove(std::uint64_t id) {
    for (auto it = slots.begin(); it != slots.end(); ++it)
      if (it->id == id) {
        slots.erase(it);
        return;
      }
  }
  bool contains(std::uint64_t id) const {
    for (const auto& s : slots)
      if (s.id == id) return true;
    return false;
  }
};
}  // namespace detail

// Move-only ownership of one handler registration.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::EventSlots> slots, std::uint64_t id)
      : slots_(std::move(slots)), id_(id) {}
  Subscription(Subscription&& other) noexcept { *this = std::move(other); }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      slots_ = std::move(other.slots_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (auto s = slots_.lock()) s->remove(id_);
    slots_.reset();
    id_ = 0;
  }
  bool connected() const {
    auto s = slots_.lock();
    return s && s->contains(id_);
  }

 private:
  std::weak_ptr<detail::EventSlots> slots_;
  std::uint64_t id_ = 0;
};

// The subscribing face of an event. Code that only listens takes a Sink& or Sink*.
template <class... Args>
class Sink {
 public:
  using Handler = std::function<void(Args...)>;

  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  [[nodiscard]] Subscription add(Handler handler) {
    auto id = slots_->nextId++;
    slots_->slots.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return Subscription(slots_, id);
  }
  void remove(Subscription& subscription) { subscription.reset(); }

  bool empty() const { return slots_->slots.empty(); }
  std::size_t size() const { return slots_->slots.size(); }

 protected:
  Sink() : slots_(std::make_shared<detail::EventSlots>()) {}
  ~Sink() = default;

  void raise(Args... args) const {
    if (slots_->slots.empty()) return;
    auto keepAlive = slots_;  // a handler may destroy the owner of a member event
    auto snapshot = keepAlive->slots;
    for (const auto& slot : snapshot) {
      if (!keepAlive->contains(slot.id)) continue;
      (*static_cast<Handler*>(slot.fn.get()))(args...);
    }
  }

 private:
  std::shared_ptr<detail::EventSlots> slots_;
};

// An event that Owner raises; everyone else can only subscribe.
template <class Owner, class... Args>
class Event : public Sink<Args...> {
 public:
  Event() = default;

 private:
  friend Owner;
  using Sink<Args...>::raise;
};

}  // namespace rt
