// The automation script's STATE record: one JSON object of typed sections, each provided by
// the object that owns what it shows, for as long as that object lives.
//
// A section is a small struct naming its key and writing its JSON (found by argument lookup):
//   struct HapticsState {
//     static constexpr const char* kName = "haptics";
//     std::string last;
//     int count = 0;
//   };
//   void to_json(nlohmann::json& out, const HapticsState& s);
// Its owner provides it with provide(read), read returning a HapticsState, and keeps the Registration as a member
// (provide on creation or enable, reset on disable); when the registration goes, so does the
// section, unless the section was declared: a declared section shows its absent form until
// an owner provides it again, so the STATE record keeps its shape across scenes.
//
// Invariants: one provider per section, the latest; sections come out in name order. A section
// is read only when the record is collected, from the live owner. Main thread only; a read
// must not provide or reset sections.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace state {

template <class T>
concept Section = std::default_initializable<T> && requires(nlohmann::json& out, const T& value) {
  { T::kName } -> std::convertible_to<std::string_view>;
  to_json(out, value);
};

namespace detail {
struct Slots;
template <class R>
struct Provided {
  using type = R;
  static constexpr bool optional = false;
};
template <class T>
struct Provided<std::optional<T>> {
  using type = T;
  static constexpr bool optional = true;
};
}  // namespace detail

// Move-only ownership of one section's provision: resetting or destroying it takes the
// section away, unless a later provision replaced it meanwhile.
class Registration {
 public:
  Registration() = default;
  Registration(std::weak_ptr<detail::Slots> slots, std::string name, std::uint64_t id);
  Registration(Registration&& other) noexcept;
  Registration& operator=(Registration&& other) noexcept;
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() { reset(); }

  void reset();
  // True while this registration is the section's provider (and its registry lives).
  bool active() const;

 private:
  std::weak_ptr<detail::Slots> slots_;
  std::string name_;
  std::uint64_t id_ = 0;
};

class Registry {
 public:
  Registry();
  ~Registry();  // registrations still held then remove nothing
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Makes T a part of every record: it shows `absent` while nobody provides it.
  template <Section T>
  void declare(nlohmann::json absent = T{}) {
    declareJson(std::string(T::kName), std::move(absent));
  }
  // `read` provides its section until the returned registration goes; a later provide of the
  // same section replaces this one. `read` returns the section, or an optional of it that is
  // empty while the owner has nothing to show (the record then shows the absent form, or null
  // for an undeclared section). REQUIRES: read is callable while the registration is held.
  template <class Read>
    requires Section<typename detail::Provided<std::invoke_result_t<Read&>>::type>
  [[nodiscard]] Registration provide(Read read) {
    using P = detail::Provided<std::invoke_result_t<Read&>>;
    return provideJson(std::string(P::type::kName), [read = std::move(read)]() mutable -> std::optional<nlohmann::json> {
      if constexpr (P::optional) {
        auto value = read();
        if (!value) return std::nullopt;
        return nlohmann::json(*value);
      } else {
        return nlohmann::json(read());
      }
    });
  }

  // A section by that name is in the record (provided, or declared).
  bool has(std::string_view name) const;
  // Provided now by a live owner.
  bool provided(std::string_view name) const;

  nlohmann::json collect() const;
  // collect() on one line, as the STATE line carries it. Text that is not valid UTF-8 comes
  // out with replacement characters instead of failing.
  std::string line() const;

 private:
  void declareJson(std::string name, nlohmann::json absent);
  Registration provideJson(std::string name, std::function<std::optional<nlohmann::json>()> write);

  std::shared_ptr<detail::Slots> slots_;
};

}  // namespace state
