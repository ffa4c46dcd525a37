// LanguageChoice: the player's language choice, kept as the "language" preference. An empty
// choice follows the OS or browser. Applying a choice builds the game scene again, so that every
// text is made anew in the new language and the layout mirrors (or not) with it. Main thread only.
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
  // Keeps `chosen` and switches the translator to it; when the language shown changes, the
  // game scene is loaded again (at the end of the frame). Returns whether it changed.
  static bool apply(rt::Runtime& runtime, const std::string& chosen, int gameSceneIndex);
};
