// Command-line parsing and the data directory check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/Options.h"

namespace app {
namespace {

// Checks parseOptions, whose answer holds either the parsed options or an error text, and
// prepareDataDir, which returns an empty string on success and a message otherwise. The first test
// sets options and then parses an empty command line for the defaults, the second feeds in bad
// ones. The last works on real folders under the system's temporary directory and removes them
// afterwards.
TEST(OptionsTest, EveryOptionIsRead) {
  const std::string ca = ::testing::TempDir() + "options-ca.pem";
  // The file must exist before parsing, because a --ca-file path that is not there is refused. The
  // unnamed stream closes at the end of this statement, so the text is on disk by then.
  std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
  // Mixes both spellings, "--name value" and "--name=value". The "-" after --script must be taken
  // as its value, not as another option.
  auto p = parseOptions({"--data-dir", "/tmp/d", "--backend=http://127.0.0.1:8080", "--ca-file", ca, "--headless",
                         "--script", "-", "--network", "carrier", "--seed", "42", "--window", "720x1280",
                         "--present-frames", "--density", "2.5"});
  std::filesystem::remove(ca);
  ASSERT_TRUE(p.options) << p.error;
  const Options& o = *p.options;
  EXPECT_EQ(o.caFile, ca);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.backend, "http://127.0.0.1:8080");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "-");
  EXPECT_EQ(o.network, rt::NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.windowWidth, 720);
  EXPECT_EQ(o.windowHeight, 1280);
  EXPECT_TRUE(o.presentFrames);
  EXPECT_EQ(o.density, 2.5f);

  auto defaults = parseOptions({});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->backend, "embedded");
  EXPECT_FALSE(defaults.options->headless);
  EXPECT_FALSE(defaults.options->presentFrames);
  EXPECT_EQ(defaults.options->windowWidth, 540);
  EXPECT_EQ(defaults.options->windowHeight, 960);
  // Network and density stay empty when not given, so a caller can tell "not asked for" from a
  // chosen value.
  EXPECT_FALSE(defaults.options->network);
  EXPECT_FALSE(defaults.options->density);
}

TEST(OptionsTest, BadCommandLinesAreRefusedNamingTheCulprit) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--fullscreen"}, "--fullscreen"},
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "-3"}, "-3"},
      {{"--seed", "12abc"}, "12abc"},
      {{"--network", "wifi"}, "wifi"},
      {{"--window", "540"}, "540"},
      {{"--window", "10x10"}, "10x10"},
      {{"--window", "540x960x2"}, "540x960x2"},
      {{"--density", "0"}, "--density must be"},
      {{"--density", "3x"}, "3x"},
      {{"--backend", "ftp://host"}, "ftp://host"},
      {{"--ca-file", "/no/such/ca.pem"}, "/no/such/ca.pem"},
      {{"--data-dir="}, "--data-dir needs a value"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"extra"}, "extra"},
  };
  for (const auto& c : cases) {
    auto p = parseOptions(c.args);
    EXPECT_FALSE(p.options) << c.mentions;
    EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
  }
}

TEST(OptionsTest, DataDirIsCreatedOrRefusedClearly) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on side by side out of each other's folders.
  fs::path base = fs::temp_directory_path() / ("memory-options-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::path nested = base / "a" / "b";
  EXPECT_EQ(prepareDataDir(nested.string()), "");
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(prepareDataDir(nested.string()), "");  // again: already there
  EXPECT_TRUE(fs::is_empty(nested));               // the write probe leaves nothing behind

  std::ofstream(base / "file") << "x";
  std::string err = prepareDataDir((base / "file").string());
  EXPECT_NE(err.find("not a folder"), std::string::npos) << err;
  err = prepareDataDir((base / "file" / "sub").string());
  EXPECT_NE(err.find("cannot be created"), std::string::npos) << err;
  fs::remove_all(base);
}

}  // namespace
}  // namespace app
