#include "ui/LanguageChoice.h"

#include <algorithm>

#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/Log.h"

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
  if (it == all.end() || ++it == all.end()) return all.front();
  return *it;
}

bool LanguageChoice::apply(rt::Runtime& runtime, const std::string& chosen, int gameSceneIndex) {
  PlayerPreference::language(chosen);
  PlayerPreference::Flush();
  const std::string code = resolve(runtime, chosen);
  if (code == runtime.translator().language()) return false;
  runtime.translator().setLanguage(code);
  rt::Log::info("Language " + code);
  runtime.scenes().loadScene(gameSceneIndex);
  return true;
}
