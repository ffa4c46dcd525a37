// The automation script: one command per line, each run after the previous has finished.
//   wait S | tap NAME | tapcell K | activate ID | type TEXT | key KEY | wheel NAME N | resize WxH |
//   network offline|carrier|lan | app background|foreground | dump | screenshot FILE | help | quit
// KEY: back (= escape), enter, tab, shift+tab, space, up, down, left, right, home, end,
// pageup, pagedown, backspace, delete.
// Blank lines and lines starting with '#' are skipped. A bad line or a missing target stops
// the run with exit code 2 and an error naming the line; the end of the script (or of standard
// input) runs the quit steps and exits 0. Main thread only.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "runtime/Device.h"
#include "runtime/Input.h"

namespace app {

struct ScriptCommand {
  enum class Kind { Wait, Tap, TapCell, Activate, Type, KeyBack, Key, Wheel, Resize, Network, App, Dump, Screenshot, Help, Quit };
  Kind kind = Kind::Dump;
  std::string arg;  // NAME, TEXT or FILE
  double seconds = 0;  // Kind::Wait; the notches for Kind::Wheel
  int cell = 0;
  rt::Key key = rt::Key::Enter;  // Kind::Key
  bool shift = false;
  int width = 0, height = 0;  // Kind::Resize
  rt::NetworkReachability network = rt::NetworkReachability::ReachableViaLocalAreaNetwork;
  bool background = false;  // Kind::App
};

struct ParsedLine {
  std::optional<ScriptCommand> command;  // empty for a skipped line or an error
  std::string error;                     // set when the line is bad
};

ParsedLine parseScriptLine(const std::string& text);

// What `help` prints: the commands and their arguments.
std::string scriptHelp();
// The part of `help` after the commands: the controls (AutomationHost::namedControls), or,
// while there are none, that none can be tapped yet and how to wait for them.
std::string controlsHelp(const std::string& controls);

// What a script drives. Implemented by the app over the runtime; tests may fake it.
class AutomationHost {
 public:
  virtual ~AutomationHost() = default;
  // Runs S seconds of game time; false when the app asked to quit meanwhile.
  virtual bool advance(double seconds) = 0;
  // Each returns false with `why` set when the target is missing.
  virtual bool tap(const std::string& name, std::string& why) = 0;
  virtual bool tapCell(int cell, std::string& why) = 0;
  // Activates what the screen reader describes as `id` (STATE access.nodes[].id), as a
  // screen reader's activation does.
  virtual bool activate(const std::string& id, std::string& why) = 0;
  virtual bool type(const std::string& text, std::string& why) = 0;
  virtual void backKey() = 0;
  virtual void key(rt::Key key, bool shift) = 0;
  // Turns the mouse wheel `notches` (> 0 towards the user) over the named object's centre.
  virtual bool wheel(const std::string& name, double notches, std::string& why) = 0;
  // Resizes the screen (a window, or the headless frame) to width x height pixels.
  virtual bool resize(int width, int height, std::string& why) = 0;
  // Names a script can tap right now (`tap NAME` reaches them), space-separated, for `help`;
  // empty while none can be tapped yet.
  virtual std::string namedControls() = 0;
  virtual void setNetwork(rt::NetworkReachability network) = 0;
  // The app goes to the background (the window loses its focus, is minimised or hidden; the
  // page is hidden) or comes back, as the system would tell it.
  virtual void setBackground(bool background) = 0;
  virtual std::string stateJson() = 0;
  virtual bool screenshot(const std::string& path, std::string& why) = 0;
  virtual void quit() = 0;  // the app's quit steps; runs them once however often it is called
};

struct ScriptResult {
  int exitCode = 0;   // 0 done, 1 a command failed (screenshot not written), 2 bad script
  std::string error;  // "script line N: ..." when exitCode != 0
};

// Runs the script from `in`. A file is checked whole before anything runs (`checkFirst`);
// standard input is read and run line by line, so a driver can answer a STATE line.
// STATE lines go to `out`, flushed at once.
ScriptResult runScript(std::istream& in, AutomationHost& host, std::ostream& out, bool checkFirst);
// The same commands for a host that goes on running after them (a browser page, which takes its
// script a piece at a time): checked whole first, and the quit steps run only on `quit`.
ScriptResult runCommands(std::istream& in, AutomationHost& host, std::ostream& out);

}  // namespace app
