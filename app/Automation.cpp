// Script parsing and the run loop.
#include "app/Automation.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>
#include <vector>

#include "runtime/FloatText.h"
#include "runtime/Log.h"

namespace app {
namespace {

// Blank input gives an empty string. Carriage return is in the set, so a script with CRLF line
// ends parses like any other: getline leaves the CR on the line and it is dropped here.
std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// One day, 86400 s. The error text in parseScriptLine spells this bound out as a literal, so a
// change here needs one there too.
constexpr double kMaxWait = 24 * 3600;
// Both bounds are inclusive and apply to width and height alike; the 'resize' error builds its
// text from them.
constexpr int kMinSide = 16, kMaxSide = 8192;

struct KeyName {
  const char* name;
  rt::Key key;
  bool shift;
};
// Looked up by exact, case-sensitive name. "back" and "escape" are missing because the parser
// turns them into Kind::KeyBack before it searches here.
constexpr KeyName kKeys[] = {
    {"enter", rt::Key::Enter, false}, {"tab", rt::Key::Tab, false},     {"shift+tab", rt::Key::Tab, true},
    {"space", rt::Key::Space, false}, {"up", rt::Key::Up, false},       {"down", rt::Key::Down, false},
    {"left", rt::Key::Left, false},   {"right", rt::Key::Right, false}, {"home", rt::Key::Home, false},
    {"end", rt::Key::End, false},     {"backspace", rt::Key::Backspace, false},
    {"delete", rt::Key::Delete, false},  {"pageup", rt::Key::PageUp, false}, {"pagedown", rt::Key::PageDown, false},
};
// Kept by hand beside kKeys and shown in the help and in both 'key' errors, so a key added to the
// table must be added here as well.
constexpr const char* kKeyNames =
    "back, escape, enter, tab, shift+tab, space, up, down, left, right, home, end, pageup, pagedown, backspace, "
    "delete";

}  // namespace

// A skipped line returns with neither field set, a bad one with only `error`, a good one with only
// `command`. The command is built in the local `c` and copied to `out` at the end, so a branch
// that fails halfway never hands out a half-filled command.
ParsedLine parseScriptLine(const std::string& raw) {
  ParsedLine out;
  std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return out;
  // The line is already trimmed, so a blank found here always has an argument after it. "tap  Play
  // Now" splits into the word "tap" and the rest "Play Now"; with no blank, substr takes the whole
  // line as the word.
  auto space = line.find_first_of(" \t");
  std::string word = line.substr(0, space);
  std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
  ScriptCommand c;
  using K = ScriptCommand::Kind;
  auto needs = [&](const std::string& what) {
    out.error = "'" + word + "' needs " + what;
    return out;
  };
  // Stores the command itself, since its callers return straight away and never reach the shared
  // assignment at the end.
  auto noArgs = [&](K kind) {
    if (!rest.empty()) {
      out.error = "'" + word + "' takes no argument";
      return out;
    }
    c.kind = kind;
    out.command = c;
    return out;
  };
  if (word == "wait") {
    if (rest.empty()) return needs("a number of seconds");
    double s = 0;
    auto r = rt::parseDouble(rest.data(), rest.data() + rest.size(), s);
    // The parse must end exactly at the end of the argument: "5s" stops at the 's' and is refused.
    // The isfinite test is needed because a NaN would pass both range comparisons.
    if (r.ec != std::errc() || r.ptr != rest.data() + rest.size() || !std::isfinite(s) || s < 0 || s > kMaxWait) {
      out.error = "'wait' needs seconds between 0 and 86400, not '" + rest + "'";
      return out;
    }
    c.kind = K::Wait;
    c.seconds = s;
  } else if (word == "tap") {
    if (rest.empty()) return needs("an object name");
    c.kind = K::Tap;
    c.arg = rest;
  } else if (word == "activate") {
    if (rest.empty()) return needs("a screen reader's node id (STATE access.nodes[].id)");
    c.kind = K::Activate;
    c.arg = rest;
  } else if (word == "tapcell") {
    int k = 0;
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), k);
    // from_chars accepts no leading '+' and stops at the first non-digit, so "+3" and "3.5" are
    // refused, as is a number too big for an int. "-1" does parse and falls to the last test.
    if (rest.empty() || r.ec != std::errc() || r.ptr != rest.data() + rest.size() || k < 0) {
      out.error = "'tapcell' needs a cell number (0 or more), not '" + rest + "'";
      return out;
    }
    c.kind = K::TapCell;
    c.cell = k;
  } else if (word == "type") {
    // The text is the rest of the line as typed, inner spaces included; it may be empty.
    c.kind = K::Type;
    // Blanks at either end are already trimmed off: "type  a  b " gives "a  b", and a bare "type"
    // gives an empty text, which execute passes on like any other.
    c.arg = rest;
  } else if (word == "key") {
    if (rest.empty()) return needs("a key name (" + std::string(kKeyNames) + ")");
    if (rest == "back" || rest == "escape") {
      c.kind = K::KeyBack;
    } else {
      const KeyName* found = nullptr;
      for (const auto& k : kKeys)
        if (rest == k.name) found = &k;
      if (!found) {
        out.error = "unknown key '" + rest + "' (" + kKeyNames + ")";
        return out;
      }
      c.kind = K::Key;
      c.key = found->key;
      c.shift = found->shift;
    }
  } else if (word == "wheel") {
    // Splits at the last space because object names may contain spaces: "wheel Card List -3" gives
    // the name "Card List" and -3 notches. With a single word there is no space, and the line is
    // refused.
    const auto space = rest.rfind(' ');
    double n = 0;
    bool ok = space != std::string::npos;
    if (ok) {
      const std::string count = rest.substr(space + 1);
      auto r = rt::parseDouble(count.data(), count.data() + count.size(), n);
      ok = r.ec == std::errc() && r.ptr == count.data() + count.size() && std::isfinite(n) && n != 0 &&
           std::fabs(n) <= 1000;
    }
    if (!ok) {
      out.error = "'wheel' needs an object name and a number of notches (> 0 towards you), not '" + rest + "'";
      return out;
    }
    c.kind = K::Wheel;
    // Removes extra spaces left between the name and the count. The name cannot come out empty,
    // since `rest` starts with a non-blank character.
    c.arg = trim(rest.substr(0, space));
    c.seconds = n;
  } else if (word == "resize") {
    int w = 0, h = 0;
    // Splits at the first 'x', and each number must fill its side exactly. "800x600" passes; "800
    // x 600" fails because the width stops at the space, and "800x600x2" because the height stops
    // at the second 'x'.
    auto x = rest.find('x');
    bool ok = x != std::string::npos;
    if (ok) {
      auto rw = std::from_chars(rest.data(), rest.data() + x, w);
      auto rh = std::from_chars(rest.data() + x + 1, rest.data() + rest.size(), h);
      ok = rw.ec == std::errc() && rw.ptr == rest.data() + x && rh.ec == std::errc() &&
           rh.ptr == rest.data() + rest.size() && w >= kMinSide && h >= kMinSide && w <= kMaxSide && h <= kMaxSide;
    }
    if (!ok) {
      out.error = "'resize' needs WIDTHxHEIGHT in pixels, each " + std::to_string(kMinSide) + " to " +
                  std::to_string(kMaxSide) + ", not '" + rest + "'";
      return out;
    }
    c.kind = K::Resize;
    c.width = w;
    c.height = h;
  } else if (word == "network") {
    if (rest == "offline")
      c.network = rt::NetworkReachability::NotReachable;
    else if (rest == "carrier")
      c.network = rt::NetworkReachability::ReachableViaCarrierDataNetwork;
    else if (rest == "lan")
      c.network = rt::NetworkReachability::ReachableViaLocalAreaNetwork;
    else {
      out.error = "'network' needs offline, carrier or lan, not '" + rest + "'";
      return out;
    }
    c.kind = K::Network;
  } else if (word == "app") {
    if (rest != "background" && rest != "foreground") {
      out.error = "'app' needs background or foreground, not '" + rest + "'";
      return out;
    }
    c.kind = K::App;
    c.background = rest == "background";
  } else if (word == "dump") {
    return noArgs(K::Dump);
  } else if (word == "quit") {
    return noArgs(K::Quit);
  } else if (word == "help") {
    return noArgs(K::Help);
  } else if (word == "screenshot") {
    if (rest.empty()) return needs("a file name");
    c.kind = K::Screenshot;
    c.arg = rest;
  } else {
    out.error = "unknown command '" + word + "'";
    return out;
  }
  out.command = c;
  return out;
}

std::string scriptHelp() {
  // The first literals are wrapped in a std::string because kKeyNames is a plain pointer, and two
  // character pointers cannot be joined with +.
  return std::string(
             "Commands, one a line (# starts a comment):\n"
             "  wait S              advance the game clock S seconds\n"
             "  tap NAME            tap the named control (see below)\n"
             "  tapcell K           tap the card at grid cell K (STATE cards[].cell)\n"
             "  activate ID         activate the screen reader's node ID (STATE access.nodes[].id)\n"
             "  type TEXT           replace the text of the active text input\n"
             "  key KEY             press a key: ") +
         kKeyNames +
         "\n"
         "  wheel NAME N        turn the mouse wheel N notches over NAME (N > 0 scrolls down)\n"
         "  resize WxH          resize the screen to W x H pixels\n"
         "  network offline|carrier|lan\n"
         "  app background|foreground  the app leaves the screen (focus lost, minimised) or comes back\n"
         "  dump                print one STATE {json} line\n"
         "  screenshot FILE     write the current frame as a PNG\n"
         "  help                this text and the controls that can be tapped now\n"
         "  quit                run the quit steps and exit\n";
}

std::string controlsHelp(const std::string& controls) {
  if (controls.empty())
    return "No control can be tapped yet: the game is still starting (its splash screen, a loading step or a\n"
           "panel fading in). Send 'wait 1', then 'help' again to see the controls.\n";
  return "Controls that can be tapped now: " + controls + "\n";
}

namespace {

std::string where(int line, const std::string& text) {
  return "script line " + std::to_string(line) + " (" + trim(text) + "): ";
}

// Runs one command; returns false when the run ends (error set, or quit).
bool execute(const ScriptCommand& c, int line, const std::string& text, AutomationHost& host,
             std::ostream& out, ScriptResult& result, bool& quitDone) {
  using K = ScriptCommand::Kind;
  std::string why;
  // Reads `why` by reference, so it must run after the host call that filled it. Code 2 marks a
  // target the script got wrong, code 1 an action that could not be carried out (resize,
  // screenshot).
  auto missing = [&](int code) {
    result.exitCode = code;
    result.error = where(line, text) + why;
    return false;
  };
  switch (c.kind) {
    case K::Wait:
      // Ends the run with exit code 0 and quitDone still false, so runScript calls host.quit()
      // once more; the host has to tolerate the repeat.
      if (!host.advance(c.seconds)) return false;  // the app quit by itself
      break;
    case K::Tap:
      if (!host.tap(c.arg, why)) return missing(2);
      break;
    case K::TapCell:
      if (!host.tapCell(c.cell, why)) return missing(2);
      break;
    case K::Activate:
      if (!host.activate(c.arg, why)) return missing(2);
      break;
    case K::Wheel:
      if (!host.wheel(c.arg, c.seconds, why)) return missing(2);
      break;
    case K::Type:
      if (!host.type(c.arg, why)) return missing(2);
      break;
    case K::KeyBack:
      host.backKey();
      break;
    case K::Key:
      host.key(c.key, c.shift);
      break;
    case K::Resize:
      if (!host.resize(c.width, c.height, why)) return missing(1);
      break;
    case K::Help:
      out << scriptHelp() << controlsHelp(host.namedControls());
      // Flushed so that a driver reading through a pipe sees the answer before it sends its next
      // command.
      out.flush();
      break;
    case K::Network:
      host.setNetwork(c.network);
      break;
    case K::App:
      host.setBackground(c.background);
      break;
    case K::Dump:
      out << "STATE " << host.stateJson() << '\n';
      out.flush();
      break;
    case K::Screenshot:
      if (!host.screenshot(c.arg, why)) return missing(1);
      break;
    case K::Quit:
      host.quit();
      // Tells this ending apart from a finished script: both have exit code 0, but here runScript
      // must not call quit again.
      quitDone = true;
      return false;
  }
  return true;
}

}  // namespace

ScriptResult runScript(std::istream& in, AutomationHost& host, std::ostream& out, bool checkFirst) {
  struct Pending {
    ScriptCommand command;
    int line;
    std::string text;
  };
  ScriptResult result;
  bool quitDone = false;
  std::vector<Pending> pending;  // checkFirst: the whole script, run once every line has parsed
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    auto parsed = parseScriptLine(text);
    // Returns without calling host.quit(). With checkFirst nothing has run yet; without it, the
    // commands on earlier lines already have.
    if (!parsed.error.empty()) return {2, where(line, text) + parsed.error};
    if (!parsed.command) continue;
    if (checkFirst)
      pending.push_back({*parsed.command, line, text});
    else if (!execute(*parsed.command, line, text, host, out, result, quitDone))
      break;
  }
  // Empty unless checkFirst is set, so a script run line by line passes straight through. The
  // stored line number and text let a failure here still name its place in the script.
  for (const auto& p : pending)
    if (!execute(p.command, p.line, p.text, host, out, result, quitDone)) break;
  // Covers the end of the input and an app that quit during a wait. After a failed command the
  // quit steps are left to the caller.
  if (!quitDone && result.exitCode == 0) host.quit();
  return result;
}

ScriptResult runCommands(std::istream& in, AutomationHost& host, std::ostream& out) {
  struct Pending {
    ScriptCommand command;
    int line;
    std::string text;
  };
  std::vector<Pending> pending;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    auto parsed = parseScriptLine(text);
    // No command has run at this point, since execution starts only after the loop, so a bad line
    // anywhere leaves the host untouched.
    if (!parsed.error.empty()) return {2, where(line, text) + parsed.error};
    if (parsed.command) pending.push_back({*parsed.command, line, text});
  }
  ScriptResult result;
  // Needed only as an argument for execute. Nothing reads it afterwards, because reaching the end
  // of the commands leaves the host running.
  bool quitDone = false;
  for (const auto& p : pending)
    if (!execute(p.command, p.line, p.text, host, out, result, quitDone)) break;
  return result;
}

}  // namespace app
