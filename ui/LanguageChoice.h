// LanguageChoice: what the player's language choice (the "language" preference) stands for and
// what the settings' language button steps through. An empty choice follows the OS or browser.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "runtime/Runtime.h"

class LanguageChoice {
 public:
  // The language `chosen` stands for: itself when shipped, else the best the OS asks for.
  static std::string resolve(rt::Runtime& runtime, const std::string& chosen);
  // What the settings row steps through: "" (the system's), then every shipped language.
  static std::vector<std::string> choices(rt::Runtime& runtime);
  // The row's caption for a choice: the language's own name; the system's reads "Automatic"
  // in the language shown.
  static std::string caption(rt::Runtime& runtime, const std::string& choice);
  // The choice after `choice` in choices(), wrapping round.
  static std::string next(rt::Runtime& runtime, const std::string& choice);
};
