/*
 * Finds the user's GTK settings files and turns their animation switch into a reduced-motion
 * answer. The desktop query picks the configuration directory, reads one file per GTK version and
 * stops at the first that gives an answer; the parser works on text alone and touches no files.
 */
#include "platform/DesktopMotion.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::optional<bool> fromFile(const std::string& path) {
  std::ifstream in(path);
  // A file that cannot be opened counts as no answer, so the next version's file is tried.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return reducedMotionFromGtkSettings(text.str());
}

}  // namespace

std::optional<bool> reducedMotionFromGtkSettings(std::string_view ini) {
  std::optional<bool> result;
  bool inSettings = false;
  while (!ini.empty()) {
    const auto nl = ini.find('\n');
    const std::string_view line = trim(ini.substr(0, nl));
    // The last line may lack a newline; emptying the view then ends the loop.
    ini = nl == std::string_view::npos ? std::string_view{} : ini.substr(nl + 1);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      inSettings = line == "[Settings]";
      continue;
    }
    const auto eq = line.find('=');
    if (!inSettings || eq == std::string_view::npos || trim(line.substr(0, eq)) != "gtk-enable-animations") continue;
    const std::string_view value = trim(line.substr(eq + 1));
    // The sense is inverted: animations "false" gives reduced motion true. A later recognised
    // value overrides an earlier one, and an unrecognised value leaves the result as it was.
    if (value == "false" || value == "0" || value == "FALSE" || value == "no") result = true;
    if (value == "true" || value == "1" || value == "TRUE" || value == "yes") result = false;
  }
  return result;
}

std::optional<bool> desktopPrefersReducedMotion() {
  std::string config;
  // A relative or empty XDG_CONFIG_HOME is ignored and HOME is used instead.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = std::string(home) + "/.config";
  } else {
    return std::nullopt;
  }
  for (const char* version : {"gtk-4.0", "gtk-3.0"})
    if (auto v = fromFile(config + "/" + version + "/settings.ini")) return v;
  return std::nullopt;
}

}  // namespace platform
