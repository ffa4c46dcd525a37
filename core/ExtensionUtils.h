// Small helpers shared across the game: the in-place shuffle over the run's random source (the
// runtime's), delayed calls on a component, and string, address and colour helpers.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace rt {
class Component;
class Image;
}  // namespace rt

class ExtensionUtils {
 public:
  // The current runtime's random source (Runtime::random), seeded from the system clock on
  // first use or by SeedRandomSource for reproducible runs. Only the shuffle draws from it.
  // REQUIRES: a Runtime exists.
  static std::mt19937_64& rng();
  // REQUIRES: called before the first use of rng(); later calls are ignored with an error line.
  static void SeedRandomSource(std::uint64_t seed);

  // Durstenfeld shuffle in place; lists of 0 or 1 elements draw no number.
  template <class List>
  static void Shuffle(List& list) {
    auto n = list.size();
    while (n > 1) {
      std::uniform_int_distribution<std::size_t> pick(0, n - 1);
      auto k = pick(rng());
      --n;
      using std::swap;
      swap(list[k], list[n]);
    }
  }

  // Runs `callback` once after `delay` seconds of game time on `instance`'s scheduler, if
  // `instance` still exists then. Dropped when the component's tasks stop (its object is
  // deactivated or destroyed). Never runs inside this call. A null instance does nothing.
  static void InvokeDelayed(rt::Component* instance, std::function<void()> callback, float delay);

  template <class K, class V, class Fn>
  static void ForEach(const std::map<K, V>& dictionary, Fn&& invoke) {
    for (const auto& [key, value] : dictionary) invoke(key, value);
  }

  // The first `maxLength` UTF-16 code units of `value`, or `value` when it is not longer.
  // A negative maxLength gives the empty string. A cut that would split a surrogate pair keeps
  // the text before the pair, so the result is always valid UTF-8.
  static std::string Truncate(std::string_view value, int maxLength);

  // "PlayGameMode" -> "Play Game Mode": a space before each upper-case ASCII letter that does
  // not follow a space; the first character never gets one.
  static std::string AddSpacesForCamelCase(std::string_view text);

  // Whether `url` is a well-formed absolute address: a scheme, and for "//" forms a host.
  static bool IsValidURL(std::string_view url);

  // Sets the alpha of the image's colour, keeping red, green and blue. Null image: nothing.
  static void SetTransparency(rt::Image* image, float transparency);

  // Number of UTF-16 code units in a UTF-8 text (the unit that lengths are counted in).
  static std::size_t Utf16Length(std::string_view utf8);
  // The text before its first white space character, any Unicode one (a tab, a no-break space
  // U+00A0, an ideographic space U+3000, ...), or all of it when there is none.
  static std::string_view UpToWhiteSpace(std::string_view utf8);
};
