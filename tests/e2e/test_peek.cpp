// The peek on the real binary, headless: a rewarded video closed before its end pays nothing; one
// watched to its end shows every face for a second with the clock held, and the move log the
// server replays carries the peek; coins pay for one too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowDriver.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

std::vector<std::string> args(const DataDir& dir) {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "11", "--network", "lan",
          "--backend", "embedded", "--script", "-"};
}

std::size_t peeksInLog(const json& s) {
  const json& log = s["game"]["log"];
  return log.contains("p") ? log["p"].size() : 0;
}

TEST(Peek, OnlyAVideoWatchedToItsEndOrCoinsPayForAPeek) {
  DataDir dir("peek");
  FlowDriver app(args(dir));
  ASSERT_TRUE(e2e::signUp(app, "Avatar1", "Peeker"));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n");
  json s = app.waitFor([](const json& st) { return e2e::allCardsFaceDown(st) && st["windows"].empty(); }, 30, 0.25);
  ASSERT_TRUE(s.is_object());
  app.send("wait 3\n");  // the house network has its videos ready

  // Closed early: no reward, no peek.
  app.send("tap PeekButton\nwait 0.4\n");
  ASSERT_EQ(app.dump()["dialog"]["showing"], true);
  app.send("tap DialogYesButton\nwait 1\n");
  ASSERT_EQ(app.dump()["ads"]["showing"], true) << "the video shows";
  app.send("tap AdCloseButton\nwait 1.5\n");
  s = app.dump();
  EXPECT_EQ(s["game"]["peeks"], 0);
  EXPECT_EQ(peeksInLog(s), 0u);
  EXPECT_TRUE(e2e::allCardsFaceDown(s));
  EXPECT_EQ(s["toast"]["text"], "The video was closed early: no peek");

  // Watched to its end: every face shows, the clock holds, and the faces turn back.
  app.send("tap PeekButton\nwait 0.4\ntap DialogYesButton\nwait 6\n");
  ASSERT_EQ(app.dump()["ads"]["showing"], true);
  app.send("tap AdCloseButton\n");
  s = app.waitFor([](const json& st) { return st["game"]["peeking"] == true && st["ads"]["showing"] == false; }, 5, 0.05);
  ASSERT_TRUE(s.is_object()) << "no peek after a watched video";
  const int clockBefore = s["game"]["clockMs"];
  app.send("wait 0.6\n");
  s = app.dump();
  for (const auto& c : s["cards"]) EXPECT_FALSE(c["faceDown"].get<bool>()) << c.dump();
  EXPECT_EQ(s["game"]["clockMs"], clockBefore) << "the clock holds while the faces show";
  app.send("wait 1.2\n");
  s = app.dump();
  EXPECT_EQ(s["game"]["peeking"], false);
  EXPECT_TRUE(e2e::allCardsFaceDown(s));
  EXPECT_EQ(s["game"]["peeks"], 1);
  ASSERT_EQ(peeksInLog(s), 1u);
  const int at = s["game"]["log"]["p"][0];
  bool held = false;  // the log's holds are [dt, forMs, ...]
  int t = 0;
  for (std::size_t i = 0; i + 1 < s["game"]["log"]["h"].size(); i += 2) {
    t += s["game"]["log"]["h"][i].get<int>();
    held = held || (t == at && s["game"]["log"]["h"][i + 1].get<int>() >= 1000);
  }
  EXPECT_TRUE(held) << "the peek's second is a hold of the log: " << s["game"]["log"].dump();

  // Coins pay for one as well.
  const int coins = s["hud"]["coins"];
  app.send("tap PeekButton\nwait 0.4\ntap DialogNoButton\nwait 0.5\n");
  s = app.dump();
  EXPECT_EQ(s["hud"]["coins"], coins - 50);
  EXPECT_EQ(s["game"]["peeks"], 2);

  // The countdown ends the game: its line says it stays off the boards, and it is no best.
  std::string line;
  for (int i = 0; i < 1200 && line.empty(); ++i) {
    s = app.dump();
    if (!s.is_object()) break;
    if (s["ads"]["showing"] == true) app.send("tap AdCloseButton\n");
    for (const auto& l : s["layout"]["labels"])
      if (l["name"].get<std::string>().find("ResultLine") != std::string::npos) line = l["text"];
    app.send("wait 0.1\n");
  }
  EXPECT_NE(line.find("Peek used: not on the boards"), std::string::npos) << line;
  EXPECT_EQ(s["hud"]["best"], 0);
  app.send("quit\n");
}

}  // namespace
