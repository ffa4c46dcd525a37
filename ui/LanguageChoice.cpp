/*
 * Turns a stored language choice into a language code, a caption or the following choice, asking
 * the runtime's translator on each call and keeping no state. The empty string is a choice in its
 * own right and stands first in the list.
 */
#include "ui/LanguageChoice.h"

#include <algorithm>

#include "runtime/Device.h"

std::string LanguageChoice::resolve(rt::Runtime& runtime, const std::string& chosen) {
  const rt::Translator& t = runtime.translator();
  const auto shipped = t.languages();
  if (!chosen.empty() && std::find(shipped.begin(), shipped.end(), chosen) != shipped.end()) return chosen;
  return t.bestMatch(runtime.hasDevice() ? runtime.device().preferredLanguages() : std::vector<std::string>{});
}

std::vector<std::string> LanguageChoice::choices(rt::Runtime& runtime) {
  std::vector<std::string> out{""};
  for (auto& code : runtime.translator().languages()) out.push_back(code);
  return out;
}

std::string LanguageChoice::caption(rt::Runtime& runtime, const std::string& choice) {
  if (choice.empty()) return rt::tr("Automatic");
  return runtime.translator().nativeName(choice);
}

std::string LanguageChoice::next(rt::Runtime& runtime, const std::string& choice) {
  const auto all = choices(runtime);
  auto it = std::find(all.begin(), all.end(), choice);
  // An unknown choice and the last one both lead to the front entry, "".
  if (it == all.end() || ++it == all.end()) return all.front();
  return *it;
}
