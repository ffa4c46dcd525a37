// The command line of memory-game:
//   memory-game [--data-dir DIR] [--backend embedded|URL] [--ca-file FILE] [--headless] [--script FILE|-]
//               [--network offline|carrier|lan] [--seed N] [--window WxH]
//               [--present-frames] [--density D] [--language CODE]
// Parsing never exits or prints; main decides (usage and exit code 2 on a bad command line).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Device.h"

namespace app {

struct Options {
  std::string dataDir;             // empty: the user's data directory
  std::string backend = "embedded";  // "embedded" or an http(s) URL
  std::string caFile;                // https backend: trust this CA certificate file; "" = the system's
  bool headless = false;
  std::optional<std::string> script;  // "-" = standard input
  std::optional<rt::NetworkReachability> network;
  std::optional<std::uint64_t> seed;
  int windowWidth = 540, windowHeight = 960;
  // Screen pixels per density-independent unit; empty: the window's (1 headless).
  std::optional<float> density;
  // The language to show ("de"); empty: the player's choice, else the OS's (headless: English).
  std::string language;
  bool presentFrames = false;  // headless: present offscreen as a window would (tests, benchmarks)
  bool help = false;
};

struct ParsedOptions {
  std::optional<Options> options;  // empty on error
  std::string error;               // one line, names the offending argument
};

ParsedOptions parseOptions(const std::vector<std::string>& args);  // args without argv[0]
std::string usage();

// "offline" / "carrier" / "lan"; empty for anything else.
std::optional<rt::NetworkReachability> parseNetwork(const std::string& word);

// The user's data directory for the game ($XDG_DATA_HOME/memory-game, else
// ~/.local/share/memory-game, else ./memory-game-data).
std::string defaultDataDir();

// Creates `dir` (and its parents) when missing, closes it and everything in it to other users
// (folders 0700, files 0600 at most) and checks that files can be written in it.
// Empty on success, else a one-line reason.
std::string prepareDataDir(const std::string& dir);

}  // namespace app
