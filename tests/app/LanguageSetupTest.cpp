/*
 * Checks which language app::setUpLanguage picks at start-up and that the runtime's translator
 * then uses it. The fixture points a runtime at the assets folder under MEMORY_SOURCE_DIR and
 * gives it a fake device whose preferred languages come from the test's own list. The steps of the
 * test build on each other, since a choice kept through PlayerPreference stays until a later step
 * clears it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/LanguageSetup.h"
#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/Resources.h"
#include "runtime/Runtime.h"
#include "runtime/SettingsStore.h"

namespace {

// The start-up pick: forced, else the kept choice, else the OS's first shipped language.
class LanguageSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("MEMORY_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    runtime.setResources(std::make_unique<rt::Resources>(std::string(source) + "/assets"));
    auto device = std::make_unique<rt::FakeDevice>();
    // Reads os at the time of the call, so a step can change the list after SetUp.
    device->setPreferredLanguagesSource([this] { return os; });
    runtime.setDevice(std::move(device));
  }
  rt::Runtime runtime;
  std::vector<std::string> os;
};

TEST_F(LanguageSetupTest, ForcedThenChosenThenTheSystemsThenEnglish) {
  os = {"fr-FR", "ja-JP", "de"};
  EXPECT_EQ(app::setUpLanguage(runtime, ""), "ja") << "the first the OS asks for that is shipped";
  EXPECT_EQ(runtime.translator().language(), "ja");
  PlayerPreference::language("ar");
  EXPECT_EQ(app::setUpLanguage(runtime, ""), "ar") << "the player's choice wins over the OS";
  EXPECT_TRUE(runtime.translator().rightToLeft());
  EXPECT_EQ(app::setUpLanguage(runtime, "de"), "de") << "--language wins over both";
  EXPECT_EQ(app::setUpLanguage(runtime, "xx"), "ar") << "an unknown forced code is passed over";
  PlayerPreference::language("");
  os = {"fr", "it-IT"};
  EXPECT_EQ(app::setUpLanguage(runtime, ""), "en") << "nothing shipped asked for: English";
  EXPECT_EQ(rt::tr("Paused"), "Paused");
}

}  // namespace
