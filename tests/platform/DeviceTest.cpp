// SDL device services in a headless run.
#include <gtest/gtest.h>

#include <optional>

#include "platform/DesktopMotion.h"
#include "platform/SdlDevice.h"
#include "tests/platform/PlatformFixture.h"

namespace platform {
namespace {

TEST(SdlDeviceTest, OnlyWebAndMailAddressesOpen) {
  // Refused besides other schemes are a web address with no host, one with a line break in it, and
  // the empty string.
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.org/app?id=1", true}, {"http://example.org", true},
      {"mailto:?subject=Hi&body=Play", true}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},         {"https://", false},
      {"https://x.org/\n--help", false},      {"", false},
  };
  SdlDevice device(true);
  for (const auto& c : cases) EXPECT_EQ(device.openURL(c.url), c.ok) << c.url;
  // Refused addresses must leave no record, so the three accepted cases stand in table order and
  // index 2 is the mail address.
  ASSERT_EQ(device.openedURLs().size(), 3u);  // headless: recorded, not handed to the desktop
  EXPECT_EQ(device.openedURLs()[2], "mailto:?subject=Hi&body=Play");
}

TEST(SdlDeviceTest, HeadlessDeviceIsLevelSilentAndKeepsItsOwnClipboard) {
  testing::sdl();
  SdlDevice device(true);
  auto a = device.accelerometer();
  // At rest the reading is one unit along negative z and nothing sideways, so tilt input stays
  // neutral in headless runs.
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(a[2], -1);
  EXPECT_FALSE(device.rumble(1, 100));
  device.setClipboard("Play with me");
  EXPECT_EQ(device.clipboard(), "Play with me");
}

}  // namespace
}  // namespace platform

// The desktop's animation setting as a GTK settings file states it: only its [Settings]
// section counts, the last line wins, and a file that does not say leaves it unknown.
TEST(DesktopMotionTest, ReadsTheAnimationSettingOfTheSettingsSection) {
  struct Case {
    const char* ini;
    std::optional<bool> reduced;
  };
  const Case cases[] = {
      {"[Settings]\ngtk-enable-animations=false\n", true},
      {"[Settings]\r\ngtk-enable-animations = 0\r\n", true},
      {"[Settings]\ngtk-theme-name=Adwaita\ngtk-enable-animations=true\n", false},
      {"[Settings]\ngtk-enable-animations=false\ngtk-enable-animations=1\n", false},
      {"[Other]\ngtk-enable-animations=false\n", std::nullopt},
      {"# gtk-enable-animations=false\n[Settings]\n", std::nullopt},
      {"[Settings]\ngtk-enable-animations-extra=false\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::reducedMotionFromGtkSettings(c.ini), c.reduced) << c.ini;
}
