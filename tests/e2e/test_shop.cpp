// The shop on the real binary, headless, against its embedded backend: a theme bought with the
// starting coins shows from the next deal on (in the rendered frame, not only in STATE), and
// offline the shop sells nothing and says it needs the connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FlowDriver.h"
#include "Pixels.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

std::vector<std::string> args(const DataDir& dir) {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "7", "--network", "lan",
          "--backend", "embedded", "--script", "-"};
}

const json* item(const json& s, const std::string& control) {
  for (const auto& i : s["shop"]["items"])
    if (i["control"] == control) return &i;
  return nullptr;
}

// Waits until the board is dealt and turned face down with nothing over it.
json faceDownBoard(FlowDriver& app) {
  return app.waitFor(
      [](const json& s) {
        if (s["ads"]["showing"] == true) return false;
        return !s["cards"].empty() && e2e::allCardsFaceDown(s) && s["windows"].empty() && s["dialog"]["showing"] == false;
      },
      40, 0.25);
}

// The mean colour of the first card's rect in a fresh screenshot, as (r, g, b) 0..255.
std::array<double, 3> firstCardColour(FlowDriver& app, const json& s, const std::filesystem::path& png) {
  app.send("wait 0.6\nscreenshot " + png.string() + "\n");  // the turn-back flip ends
  app.dump();  // the screenshot is written before the dump answers
  if (const char* keep = std::getenv("MEMORY_SHOP_SHOTS")) std::filesystem::copy_file(png, std::string(keep) + "/" + std::to_string(s["frame"].get<long>()) + ".png");
  e2e::Pixels px = e2e::readPng(png);
  std::array<double, 3> sum{0, 0, 0};
  if (px.empty() || s["layout"]["cards"].empty()) return sum;
  const auto& r = s["layout"]["cards"][0]["rect"];
  const int x0 = r[0], y0 = r[1], w = r[2], h = r[3];
  int n = 0;
  for (int y = y0 + h / 5; y < y0 + 4 * h / 5; ++y)
    for (int x = x0 + w / 5; x < x0 + 4 * w / 5; ++x) {
      if (x < 0 || y < 0 || x >= px.width || y >= px.height) continue;
      const std::uint32_t c = px.at(x, y);
      sum[0] += (c >> 16) & 0xFF;
      sum[1] += (c >> 8) & 0xFF;
      sum[2] += c & 0xFF;
      ++n;
    }
  for (auto& v : sum) v /= std::max(n, 1);
  return sum;
}

TEST(Shop, ABoughtThemeShowsFromTheNextDealAndOfflineTheShopWaits) {
  DataDir dir("shop");
  FlowDriver app(args(dir));
  ASSERT_TRUE(e2e::signUp(app, "Avatar2", "Shopper"));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n");
  json board = faceDownBoard(app);
  ASSERT_TRUE(board.is_object());
  const std::filesystem::path png = dir.path() / "frame.png";
  const auto classic = firstCardColour(app, board, png);
  EXPECT_GT(classic[2], classic[1]) << "the classic back is blue";
  for (const auto& c : board["cards"]) EXPECT_EQ(c["picture"].get<std::string>().find("art/themes/"), std::string::npos);

  // At this width the bar leaves the shop to the settings window.
  app.send("tap SettingsButton\nwait 0.5\ntap SettingsShopButton\n");
  json s = app.waitFor([](const json& st) { return hasWindow(st, "ShopWindow") && st["shop"]["loaded"] == true; }, 10, 0.1);
  ASSERT_TRUE(s.is_object()) << "the shop did not load";
  EXPECT_EQ(s["shop"]["balance"], 1000);
  const json* animals = item(s, "ShopTheme_animals");
  ASSERT_NE(animals, nullptr);
  EXPECT_EQ((*animals)["price"], 750);
  EXPECT_EQ((*animals)["owned"], false);
  EXPECT_EQ((*item(s, "ShopTheme_classic"))["inUse"], true);

  app.send("tap ShopTheme_animals\nwait 0.5\n");
  s = app.dump();
  ASSERT_EQ(s["dialog"]["showing"], true);
  EXPECT_NE(s["dialog"]["body"].get<std::string>().find("750"), std::string::npos);
  app.send("tap DialogYesButton\n");
  s = app.waitFor([](const json& st) { return st["shop"]["balance"] == 250; }, 10, 0.1);
  ASSERT_TRUE(s.is_object()) << "the purchase was not answered";
  EXPECT_EQ((*item(s, "ShopTheme_animals"))["owned"], true);
  EXPECT_EQ((*item(s, "ShopTheme_animals"))["inUse"], true);
  EXPECT_EQ(s["prefs"]["cardTheme"], "animals");
  EXPECT_EQ(s["hud"]["coins"], 250);
  // A theme still too dear is not offered.
  app.send("tap ShopTheme_space\nwait 0.5\n");
  s = app.dump();
  EXPECT_EQ(s["dialog"]["showing"], false);
  EXPECT_EQ(s["shop"]["message"], "Not enough coins: 750 needed");

  // The board in play keeps its look; the next deal takes the theme.
  app.send("tap ShopCloseButton\nwait 0.5\n");
  const json still = app.dump();  // kept: a loop over a part of a temporary reads freed memory
  for (const auto& c : still["cards"]) EXPECT_EQ(c["picture"].get<std::string>().find("art/themes/"), std::string::npos);
  app.send("tap RestartButton\nwait 0.6\ntap DialogYesButton\nwait 0.5\n");
  for (int i = 0; i < 20 && app.dump()["ads"]["showing"] == true; ++i) app.send("tap AdCloseButton\nwait 0.3\n");
  board = faceDownBoard(app);
  ASSERT_TRUE(board.is_object());
  for (const auto& c : board["cards"]) EXPECT_EQ(c["picture"].get<std::string>().find("art/themes/animals/"), 0u) << c.dump();
  const auto themed = firstCardColour(app, board, png);
  EXPECT_GT(themed[1], themed[2]) << "the animals back is teal and green";
  EXPECT_GT(themed[1], classic[1] + 30);

  // Offline: what is owned can still be chosen, nothing can be bought.
  app.send("network offline\ntap SettingsButton\nwait 0.5\ntap SettingsShopButton\nwait 0.5\n");
  s = app.dump();
  ASSERT_TRUE(hasWindow(s, "ShopWindow"));
  EXPECT_EQ(s["shop"]["message"], "The shop needs the connection");
  app.send("tap ShopBack_stripes\nwait 0.5\n");
  s = app.dump();
  EXPECT_EQ(s["dialog"]["showing"], false);
  EXPECT_EQ(s["shop"]["message"], "The shop needs the connection");
  app.send("tap ShopTheme_classic\nwait 0.3\n");
  EXPECT_EQ(app.dump()["prefs"]["cardTheme"], "classic");
  app.send("quit\n");
}

}  // namespace
