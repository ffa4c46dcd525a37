/*
 * Loads the catalogues first, then tries the forced code and, if that is empty or refused, ends
 * with the code LanguageChoice resolves from the saved preference.
 */
#include "app/LanguageSetup.h"

#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "ui/LanguageChoice.h"

namespace app {

std::string setUpLanguage(rt::Runtime& runtime, const std::string& forced) {
  rt::Translator& translator = runtime.translator();
  translator.loadFolder(runtime.resources().path("locale"));
  // One setLanguage call both tests and applies the forced code, so the branch below only has to
  // return it.
  if (!forced.empty() && !translator.setLanguage(forced))
    rt::Log::error("--language " + forced + ": no such language shipped; using the usual one");
  else if (!forced.empty())
    return forced;
  const std::string code = LanguageChoice::resolve(runtime, PlayerPreference::language());
  translator.setLanguage(code);
  return code;
}

}  // namespace app
