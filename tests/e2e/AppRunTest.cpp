// The real app, headless: its exit codes, its script errors, STATE lines and a screenshot.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cstdlib>
#include <optional>
#include <set>
#include <tuple>

#include "tests/e2e/RunApp.h"
#include "tests/support/TestDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the app once per script and judges it by exit code and output. GoogleTest builds a new
// fixture for each test, so tests do not share a directory, but runs within one test do.
class AppRunTest : public ::testing::Test {
 protected:

  e2e::AppRun script(const std::string& text, std::vector<std::string> extra = {}) {
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before the app starts. A second call in the same test replaces the earlier script.
    std::ofstream(dir / "script.txt") << text;
    std::vector<std::string> args{"--headless", "--data-dir", (dir / "data").string(), "--script",
                                  (dir / "script.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return e2e::runApp(args);
  }
  // Picks the dumps out of standard output and skips other lines; 6 is the length of "STATE ".
  // Malformed JSON makes parse throw, which fails the test.
  static std::vector<nlohmann::json> states(const std::string& out) {
    std::vector<nlohmann::json> s;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("STATE ", 0) == 0) s.push_back(nlohmann::json::parse(line.substr(6)));
    return s;
  }

  testsupport::TestDir dir{"memory-e2e"};
};

// Sets environment variables for the runs of one test (the app inherits them); the old values
// come back at the end. A null value unsets.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      value ? setenv(name, value, 1) : unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, old] : saved_) old ? setenv(name.c_str(), old->c_str(), 1) : unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::size_t linesWith(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
  return n;
}

TEST_F(AppRunTest, BadOptionsPrintUsageAndExit2) {
  auto r = e2e::runApp({"--headless", "--network", "wifi"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--network must be offline, carrier or lan, not: wifi"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("usage: memory-game"), std::string::npos);
  auto missing = e2e::runApp({"--headless", "--script", (dir / "none.txt").string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot read script"), std::string::npos) << missing.err;
}

TEST_F(AppRunTest, ScriptErrorsExit2NamingTheLine) {
  // The first line is valid on purpose: the reported number 2 shows that lines are counted from 1
  // and that the error belongs to the second.
  auto unknown = script("wait 0.1\nexplode now\n");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("script line 2 (explode now): unknown command 'explode'"), std::string::npos) << unknown.err;
  auto target = script("dump\ntap NoSuchButton\ndump\n");
  EXPECT_EQ(target.exitCode, 2);
  EXPECT_NE(target.err.find("script line 2 (tap NoSuchButton): no active, visible object named 'NoSuchButton'"),
            std::string::npos)
      << target.err;
  EXPECT_EQ(states(target.out).size(), 1u);  // the run stopped at the bad line
}

TEST_F(AppRunTest, UnwritableDataDirIsAClearErrorWithCode1) {
  // A regular file stands where a parent directory is needed. Creating a directory below it fails
  // even for root, which a directory with restricted permissions would not guarantee.
  std::ofstream(dir / "plainfile") << "x";
  auto r = e2e::runApp({"--headless", "--data-dir", (dir / "plainfile" / "data").string()}, "quit\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("data directory cannot be created"), std::string::npos) << r.err;
}

TEST_F(AppRunTest, ScriptDrivesTheClockAndTheNetworkAndDumpsState) {
  // The option sets the network the app starts with and the script command changes it during the
  // run, so the two dumps must differ.
  auto r = script("dump\nwait 2\nnetwork offline\ndump\n", {"--network", "carrier"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto s = states(r.out);
  ASSERT_EQ(s.size(), 2u) << r.out;
  EXPECT_EQ(s[0]["network"], "carrier");
  EXPECT_EQ(s[1]["network"], "offline");
  // The tolerance of a microsecond holds only if wait advances the app's own clock by the
  // requested amount; measured real time would not be this exact.
  EXPECT_NEAR(s[1]["time"].get<double>() - s[0]["time"].get<double>(), 2.0, 1e-6);
  EXPECT_TRUE(fs::is_directory(dir / "data"));  // made when missing
}

// The data folder holds the account's only credential (the device id): after a run that signs
// up and plays, the folder is 0700 and every file 0600, those an older version left open too.
TEST_F(AppRunTest, TheDataFolderAndItsFilesArePrivateIncludingOldOnes) {
  const fs::path data = dir / "data";
  fs::create_directories(data / "old");
  std::ofstream(data / "device-id") << "0123456789abcdef0123456789abcdef";
  std::ofstream(data / "old" / "notes") << "x";
  for (auto p : {data, data / "old"}) fs::permissions(p, fs::perms(0755));
  for (auto p : {data / "device-id", data / "old" / "notes"}) fs::permissions(p, fs::perms(0644));
  auto r = script("wait 5\ntap Avatar1\ntype Priv\ntap ConfirmButton\nwait 3\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(fs::exists(data / "settings.db"));
  ASSERT_TRUE(fs::exists(data / "backend.sqlite"));
  EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms(0700));
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    auto mode = e.symlink_status().permissions() & fs::perms::all;
    if (e.is_directory()) {
      EXPECT_EQ(mode, fs::perms(0700)) << e.path();
    } else {
      EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << e.path();
    }
  }
}

TEST_F(AppRunTest, StandardInputIsReadLineByLine) {
  // The script name - selects standard input, passed here as the second argument. The text has no
  // quit, so reaching its end must finish the run with code 0.
  auto r = e2e::runApp({"--headless", "--data-dir", (dir / "data").string(), "--script", "-"}, "dump\nwait 1\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(states(r.out).size(), 2u);
}

TEST_F(AppRunTest, HeadlessWithoutAScriptPromptsAndHelpListsCommandsAndControls) {
  auto r = e2e::runApp({"--headless", "--data-dir", (dir / "data").string()}, "wait 3.5\nhelp\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("type script commands"), std::string::npos) << "the prompt goes to standard error";
  EXPECT_EQ(r.out.find("type script commands"), std::string::npos);
  for (const char* word : {"tapcell K", "key KEY", "resize WxH", "Controls that can be tapped now:", "ConfirmButton",
                           "NameInput", "Avatar0"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  EXPECT_EQ(states(r.out).size(), 1u) << "help does not end the run";
}

// Without a display the app stops with a hint that names what to run or what to install, by
// what this machine has: xvfb-run when it is on the PATH, else the package that brings it.
TEST_F(AppRunTest, NoDisplayNamesWhatToRunOrToInstall) {
  const fs::path withTool = dir / "with", without = dir / "without";
  fs::create_directories(withTool);
  fs::create_directories(without);
  std::ofstream(withTool / "xvfb-run") << "#!/bin/sh\n";
  fs::permissions(withTool / "xvfb-run", fs::perms(0755));
  for (const auto& [path, expected, absent] :
       {std::tuple{withTool, "xvfb-run -a ", "apt-get install"}, std::tuple{without, "apt-get install xvfb", "xvfb-run -a /"}}) {
    ScopedEnv env{{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}, {"PATH", path.c_str()}};
    auto r = e2e::runApp({"--data-dir", (dir / "data").string()});
    SCOPED_TRACE(path.string());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("no display could be opened"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" --headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(absent), std::string::npos) << r.err;
  }
}

// A window on a machine whose sound device cannot be opened plays silently and says so in one
// line; the sound library's own complaints stay off standard error.
TEST_F(AppRunTest, NoSoundDeviceIsOneQuietLine) {
  ScopedEnv env{{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "memory-no-such-device"}};
  std::ofstream(dir / "script.txt") << "wait 0.3\n";
  auto r = e2e::runApp({"--data-dir", (dir / "data").string(), "--script", (dir / "script.txt").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(linesWith(r.err, "playing silently"), 1u) << r.err;
  EXPECT_EQ(linesWith(r.err, "ALSA lib"), 0u) << r.err;
}

// Before anything can be tapped, help says so and how to wait; once the sign-up shows, it
// lists only what a tap reaches (the avatars scrolled out of the strip are not).
TEST_F(AppRunTest, HelpSaysWhenNothingCanBeTappedYet) {
  auto r = e2e::runApp({"--headless", "--data-dir", (dir / "data").string(), "--script", "-"},
                       "help\nwait 3.5\nhelp\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto first = r.out.find("No control can be tapped yet");
  const auto listed = r.out.find("Controls that can be tapped now:");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("'wait 1'"), std::string::npos);
  ASSERT_NE(listed, std::string::npos) << r.out;
  EXPECT_LT(first, listed);
  const std::string controls = r.out.substr(listed, r.out.find('\n', listed) - listed);
  for (const char* name : {"ConfirmButton", "NameInput", "Avatar0"}) EXPECT_NE(controls.find(name), std::string::npos) << name;
  EXPECT_EQ(controls.find("Avatar7"), std::string::npos) << "off the strip: a tap would miss it";
}

// Colours at a coarse grid of spots; a blank or single-colour frame has one.
std::set<std::uint32_t> colours(const fs::path& png) {
  std::set<std::uint32_t> out;
  SDL_Surface* s = IMG_Load(png.c_str());
  // An unreadable file gives an empty set, so a check for a minimum number of colours fails rather
  // than passes.
  if (!s) return out;
  // Conversion to four bytes per pixel makes the cast to 32-bit values below valid. The pitch is
  // in bytes, hence the division by 4 when indexing a row.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  for (int y = 0; y < rgba->h; y += 7)
    for (int x = 0; x < rgba->w; x += 7)
      out.insert(static_cast<std::uint32_t*>(rgba->pixels)[y * rgba->pitch / 4 + x]);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
  return out;
}

TEST_F(AppRunTest, HeadlessScreenshotIsNotBlank) {
  auto shot = dir / "shot.png";
  auto r = script("wait 2.5\nscreenshot " + shot.string() + "\n", {"--window", "360x640"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(fs::exists(shot)) << r.err;
  SDL_Surface* s = IMG_Load(shot.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 360);
  EXPECT_EQ(s->h, 640);
  SDL_FreeSurface(s);
  // At 360x640 a step of 7 samples 52 columns and 92 rows, 4784 spots in all.
  EXPECT_GT(colours(shot).size(), 20u);

  // The parent directories do not exist, so the write fails. It ends with code 1, unlike the code
  // 2 of a faulty script line.
  auto bad = script("screenshot " + (dir / "no" / "such" / "x.png").string() + "\n");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("could not write screenshot"), std::string::npos) << bad.err;
}

}  // namespace
