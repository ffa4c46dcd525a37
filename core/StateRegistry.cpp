// A section's slot keeps its absent form (when declared) apart from its provider, so a
// provider going leaves a declared section in place; ids tell a replaced provider from the
// current one, so an owner that goes after its successor came takes nothing away.
#include "core/StateRegistry.h"

#include <map>

namespace state {
namespace detail {

// The registry owns this table through a shared pointer and registrations hold weak ones, so a
// registration may outlive the registry. A slot in the map has a provider, an absent form or both.
struct Slots {
  struct Slot {
    std::optional<nlohmann::json> absent;
    std::function<std::optional<nlohmann::json>()> write;
    std::uint64_t id = 0;  // the provider's; 0 while none
  };
  std::map<std::string, Slot, std::less<>> slots;
  std::uint64_t nextId = 1;

  void remove(const std::string& name, std::uint64_t id) {
    auto it = slots.find(name);
    // If provider 1 was replaced by provider 2, removing 1 finds id 2 here and returns.
    if (it == slots.end() || it->second.id != id) return;
    // With no absent form to fall back on, the whole slot goes, so has() turns false along with
    // provided().
    if (!it->second.absent) {
      slots.erase(it);
      return;
    }
    it->second.write = nullptr;
    it->second.id = 0;
  }
  bool provides(std::string_view name, std::uint64_t id) const {
    auto it = slots.find(name);
    // A declared slot without a provider and an emptied registration both carry id 0; the zero
    // test keeps those two from matching.
    return it != slots.end() && it->second.id != 0 && it->second.id == id;
  }
};

}  // namespace detail

Registration::Registration(std::weak_ptr<detail::Slots> slots, std::string name, std::uint64_t id)
    : slots_(std::move(slots)), name_(std::move(name)), id_(id) {}

Registration::Registration(Registration&& other) noexcept { *this = std::move(other); }

Registration& Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    // The section held so far is given up before the other's is taken over. The move constructor
    // comes through here too, with nothing held yet.
    reset();
    slots_ = std::move(other.slots_);
    name_ = std::move(other.name_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void Registration::reset() {
  // Once the registry is gone the lock fails and there is nothing to remove; the same makes a
  // second reset() do nothing.
  if (auto s = slots_.lock()) s->remove(name_, id_);
  slots_.reset();
  id_ = 0;
}

bool Registration::active() const {
  auto s = slots_.lock();
  return s && s->provides(name_, id_);
}

Registry::Registry() : slots_(std::make_shared<detail::Slots>()) {}

Registry::~Registry() = default;

void Registry::declareJson(std::string name, nlohmann::json absent) {
  // Touches only the absent form, so declaring a section that is already provided keeps its
  // provider.
  slots_->slots[std::move(name)].absent = std::move(absent);
}

Registration Registry::provideJson(std::string name, std::function<std::optional<nlohmann::json>()> write) {
  auto& slot = slots_->slots[name];
  slot.write = std::move(write);
  // Ids start at 1 and are not reused, which leaves 0 free to mean no provider.
  slot.id = slots_->nextId++;
  return Registration(slots_, std::move(name), slot.id);
}

bool Registry::has(std::string_view name) const { return slots_->slots.find(name) != slots_->slots.end(); }

bool Registry::provided(std::string_view name) const {
  auto it = slots_->slots.find(name);
  return it != slots_->slots.end() && it->second.write != nullptr;
}

nlohmann::json Registry::collect() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, slot] : slots_->slots) {
    std::optional<nlohmann::json> value = slot.write ? slot.write() : std::nullopt;
    // Falls back in order: the provider's value, the absent form, then JSON null, so a key stays
    // in the record even when its provider returns nothing.
    out[name] = value ? std::move(*value) : slot.absent.value_or(nlohmann::json());
  }
  return out;
}

std::string Registry::line() const {
  return collect().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace state
