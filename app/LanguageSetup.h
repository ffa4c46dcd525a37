// The player's language at start-up: the shipped catalogues (assets' locale/ folder) are loaded
// into the runtime's translator, then the language is picked: a forced one (--language), else
// the one chosen in the settings, else the best the OS or browser asks for, else English.
#pragma once

#include <string>

#include "runtime/Runtime.h"

namespace app {

// REQUIRES: the runtime's resources and settings are set. An unknown forced code is logged and
// treated as none. Returns the language picked.
std::string setUpLanguage(rt::Runtime& runtime, const std::string& forced);

}  // namespace app
