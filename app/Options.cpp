// Command-line parsing. Every option takes its value as the next argument; "--opt=value" is
// accepted too, since people type both.
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace app {
namespace {

// Splits at the first 'x' and checks both halves: 540x960 gives 540 and 960, while 540x960x2 fails
// because the second half is not all digits. w may already be written when the height is refused;
// parseOptions drops the whole Options in that case.
bool parseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  auto num = [](const std::string& part, int& out) {
    auto r = std::from_chars(part.data(), part.data() + part.size(), out);
    // Success needs the whole part used up: from_chars alone would accept the 540 in 540px. The
    // last two tests keep the side within 64 to 8192, and a number too large for int fails through
    // ec.
    return r.ec == std::errc() && r.ptr == part.data() + part.size() && out >= 64 && out <= 8192;
  };
  return num(s.substr(0, x), w) && num(s.substr(x + 1), h);
}

bool validBackend(const std::string& s) {
  if (s == "embedded") return true;
  // rfind with position 0 tests the prefix only. The size test wants something after the scheme,
  // so a bare scheme is refused; nothing further in the address is checked.
  for (const char* scheme : {"http://", "https://"})
    if (s.rfind(scheme, 0) == 0 && s.size() > std::char_traits<char>::length(scheme)) return true;
  return false;
}

}  // namespace

std::optional<rt::NetworkReachability> parseNetwork(const std::string& word) {
  if (word == "offline") return rt::NetworkReachability::NotReachable;
  if (word == "carrier") return rt::NetworkReachability::ReachableViaCarrierDataNetwork;
  if (word == "lan") return rt::NetworkReachability::ReachableViaLocalAreaNetwork;
  return std::nullopt;
}

// Kept by hand: an option added to parseOptions needs its line here too.
std::string usage() {
  return "usage: memory-game [--data-dir DIR] [--backend embedded|URL] [--ca-file FILE]\n"
         "                   [--headless] [--script FILE|-] [--network offline|carrier|lan]\n"
         "                   [--seed N] [--window WxH] [--present-frames] [--density D]\n"
         "                   [--language CODE]\n"
         "  --data-dir DIR   where settings and the device id live (created when missing)\n"
         "  --backend B      'embedded' (default) or the http(s) address of a memory-backend\n"
         "  --ca-file FILE   trust the certificate authority in FILE (PEM) for an https backend\n"
         "  --headless       no window and no sound device; the clock runs in fixed frames\n"
         "  --script FILE    run automation commands from FILE ('-' = standard input)\n"
         "  --network N      pretend the network is offline, carrier or lan\n"
         "  --seed N         seed the shuffles for a reproducible run\n"
         "  --window WxH     window size in points (default 540x960)\n"
         "  --present-frames headless: paint offscreen each frame a window would present\n"
         "  --density D      screen pixels per density-independent unit (default: the display's;\n"
         "                   1 headless), what touch targets and text sizes are measured in\n"
         "  --language CODE  show the game in this language (en, de, ja, ar; default: the one chosen\n"
         "                   in the settings, else the system's; headless: English)\n"
         "script commands: wait S | tap NAME | tapcell K | type TEXT | key KEY | resize WxH |\n"
         "                 network offline|carrier|lan | dump | screenshot FILE | help | quit\n"
         "                 ('help' in a script lists the keys and the controls a tap can reach)\n";
}

// Collects into o and attaches it to the result only after the last argument has passed, so an
// error leaves out.options empty. An option given twice keeps the later value.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
  Options o;
  ParsedOptions out;
  auto fail = [&](std::string msg) {
    out.error = std::move(msg);
    return out;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i], value;
    bool inlineValue = false;
    // Only the first '=' splits, so --data-dir=a=b gives the value a=b. Arguments without the two
    // leading dashes are left whole.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a bad argument after --help is still an error.
      o.help = true;
      continue;
    }
    if (arg == "--headless" || arg == "--present-frames") {
      if (inlineValue) return fail(arg + " takes no value");
      (arg == "--headless" ? o.headless : o.presentFrames) = true;
      continue;
    }
    // Has to name every option the chain below handles: one missing here is refused as unknown,
    // and one listed here without a branch would be accepted and its value dropped.
    static const char* kWithValue[] = {"--data-dir", "--backend", "--ca-file", "--script", "--network", "--seed", "--window", "--density", "--language"};
    bool known = false;
    for (const char* k : kWithValue) known = known || arg == k;
    if (!known) return fail("unknown option: " + args[i]);
    if (!inlineValue) {
      if (i + 1 >= args.size()) return fail(arg + " needs a value");
      // Takes the next argument as it stands and steps past it, which lets '--script -' name
      // standard input.
      value = args[++i];
    }
    if (value.empty()) return fail(arg + " needs a value");
    if (arg == "--data-dir") {
      o.dataDir = value;
    } else if (arg == "--backend") {
      if (!validBackend(value)) return fail("--backend must be 'embedded' or an http(s) address, not: " + value);
      o.backend = value;
    } else if (arg == "--ca-file") {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(value, ec)) return fail("--ca-file names no readable file: " + value);
      o.caFile = value;
    } else if (arg == "--script") {
      o.script = value;
    } else if (arg == "--network") {
      o.network = parseNetwork(value);
      if (!o.network) return fail("--network must be offline, carrier or lan, not: " + value);
    } else if (arg == "--seed") {
      std::uint64_t seed = 0;
      // An unsigned parse refuses a minus sign, and a number above the 64-bit range comes back as
      // an error instead of wrapping.
      auto r = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return fail("--seed must be a whole number, not: " + value);
      o.seed = seed;
    } else if (arg == "--window") {
      if (!parseSize(value, o.windowWidth, o.windowHeight))
        return fail("--window must be WIDTHxHEIGHT between 64 and 8192, not: " + value);
    } else if (arg == "--density") {
      char* end = nullptr;
      const float d = std::strtof(value.c_str(), &end);
      // Written as a negated range so that nan, which strtof accepts, is refused: its comparisons
      // are false. A trailing character, as in 2x, leaves end short of the terminator.
      if (value.empty() || *end != '\0' || !(d >= 0.5f && d <= 8.0f))
        return fail("--density must be a number from 0.5 to 8, not: " + value);
      o.density = d;
    } else if (arg == "--language") {
      // Checks the shape only: de and deu pass, DE and de-AT do not. Whether the language is
      // shipped is settled in setUpLanguage.
      const bool code = value.size() >= 2 && value.size() <= 3 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= 'a' && c <= 'z'; });
      if (!code) return fail("--language must be a language code such as de, not: " + value);
      o.language = value;
    }
  }
  out.options = o;
  return out;
}

std::string defaultDataDir() {
  // An empty variable counts as unset; otherwise the result would be /memory-game at the file
  // system root.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/memory-game";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/memory-game";
  return "memory-game-data";
}

std::string prepareDataDir(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return "data directory is not a folder: " + dir;
  fs::create_directories(dir, ec);
  if (ec) return "data directory cannot be created: " + dir + " (" + ec.message() + ")";
  // The device id in here is the account's only credential: nobody else may read the folder.
  // Folders and files an older version left open are closed too (links are not followed).
  const auto closed = fs::perms::group_all | fs::perms::others_all;
  fs::permissions(dir, closed, fs::perm_options::remove, ec);
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Looks at the link itself, so a symbolic link counts as neither file nor folder and is passed
    // over.
    auto status = it->symlink_status(ec);
    if (!ec && (fs::is_regular_file(status) || fs::is_directory(status)))
      fs::permissions(it->path(), closed, fs::perm_options::remove | fs::perm_options::nofollow, ec);
    // The loop condition reads the same ec; one entry's failure is dropped so that the walk goes
    // on.
    ec.clear();
  }
  // Permission bits do not tell the whole story (read-only mounts, root): try a write.
  fs::path probe = fs::path(dir) / (".write-test-" + std::to_string(::getpid()));
  {
    // The process id in the name keeps two games starting on one folder from sharing a probe. The
    // flush matters: a short write may sit in the buffer and fail only when pushed out.
    std::ofstream f(probe);
    if (!(f << "ok") || !f.flush()) {
      fs::remove(probe, ec);
      return "data directory is not writable: " + dir;
    }
  }
  fs::remove(probe, ec);
  return {};
}

}  // namespace app
