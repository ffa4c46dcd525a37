// The whole game through the screen reader's description alone, on the real app headless: the
// driver reads only STATE access (the nodes a screen reader is given: what each says, and ids
// to activate) and sends only `activate`, `type` and `wait`. It signs up, closes the tutorial,
// turns the speech switch on in the pause window, and clears the board remembering the faces it has
// heard named, as a player who cannot see the screen would. On the way: every node has words, a
// window leaves nothing beneath it reachable, cells say where they are and what shows, and the
// announcements (a turned card, a match with the score, the time left, the result) are spoken
// only once speech is on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FlowDriver.h"

using e2e::FlowDriver;
using nlohmann::json;

namespace {

json access(FlowDriver& app) {
  json s = app.dump();
  return s.is_object() ? s.at("access") : json();
}

// The node whose name is `name` (first in reading order), or null.
json byName(const json& a, const std::string& name) {
  for (const auto& n : a.at("nodes"))
    if (n["name"] == name) return n;
  return nullptr;
}

json byId(const json& a, const std::string& id) {
  for (const auto& n : a.at("nodes"))
    if (n["id"] == id) return n;
  return nullptr;
}

std::vector<json> cells(const json& a) {
  std::vector<json> out;
  for (const auto& n : a.at("nodes"))
    if (n["role"] == "cell") out.push_back(n);
  return out;
}

bool contains(const json& spoken, const std::string& text) {
  for (const auto& t : spoken)
    if (t == text) return true;
  return false;
}

// Waits until a node named `name` can be reached and its window has come in wholly (a window
// takes no taps while it fades in); the description then, or null.
json waitForName(FlowDriver& app, const std::string& name, double seconds = 20) {
  for (double t = 0; t < seconds; t += 0.1) {
    json a = access(app);
    if (!a.is_object()) return nullptr;
    if (!byName(a, name).is_null()) {
      app.send("wait 0.6\n");
      return access(app);
    }
    app.send("wait 0.1\n");
  }
  return nullptr;
}

TEST(ScreenReader, AWholeGameIsPlayedThroughTheDescriptionAlone) {
  e2e::DataDir data("reader");
  FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "7", "--window", "360x800",
                  "--script", "-"});

  // Sign-up: the window's words and controls, nothing of what lies beneath.
  json a = waitForName(app, "Let's play");
  ASSERT_TRUE(a.is_object());
  EXPECT_EQ(a["layer"], "GuestLoginWindow");
  EXPECT_FALSE(byName(a, "Welcome!").is_null()) << "the window's heading is read";
  for (const auto& n : a["nodes"]) {
    EXPECT_FALSE(n["name"].get<std::string>().empty()) << n.dump();
    EXPECT_NE(n["id"], "PauseButton") << "a control under the window";
  }
  ASSERT_TRUE(app.send("wait 0.7\nactivate Avatar1\nactivate NameInput\ntype Reader\n"));
  a = access(app);
  ASSERT_EQ(byId(a, "NameInput")["value"], "Reader");
  EXPECT_EQ(byId(a, "NameInput")["role"], "textbox");
  ASSERT_TRUE(app.send("activate " + byName(a, "Let's play")["id"].get<std::string>() + "\n"));

  a = waitForName(app, "Got it!");
  ASSERT_TRUE(a.is_object());
  ASSERT_TRUE(app.send("activate " + byName(a, "Got it!")["id"].get<std::string>() + "\n"));

  // Speech on, in the pause window; the switch says its state.
  a = waitForName(app, "Pause");
  ASSERT_TRUE(a.is_object());
  EXPECT_TRUE(a["spoken"].empty()) << "nothing is spoken before the player asks: " << a["spoken"].dump();
  ASSERT_TRUE(app.send("activate PauseButton\n"));
  a = waitForName(app, "Speech");
  ASSERT_TRUE(a.is_object());
  json speech = byName(a, "Speech");
  ASSERT_EQ(speech["role"], "switch");
  EXPECT_EQ(speech["checked"], false);
  ASSERT_TRUE(app.send("activate SpeechToggle\nwait 0.2\n"));

  EXPECT_EQ(byId(access(app), "SpeechToggle")["checked"], true);
  ASSERT_TRUE(app.send("activate ResumeButton\nwait 1.5\n"));

  // The board: every cell by row and column, face down, then played by ear.
  for (double t = 0; t < 10 && cells(a = access(app)).empty(); t += 0.1) app.send("wait 0.1\n");
  std::vector<json> board = cells(a);
  ASSERT_EQ(board.size(), 20u);
  EXPECT_EQ(a["rows"], 4);
  EXPECT_EQ(a["columns"], 5);
  EXPECT_EQ(board[0]["name"], "Row 4, column 1, face down") << "cells count from the bottom-left";
  EXPECT_EQ(byId(a, "cell:3")["name"], "Row 1, column 1, face down");

  std::map<std::string, std::vector<std::string>> heard;  // face -> cells it was heard at
  bool won = false;
  json last;  // the state when the game was won
  // Activates a face-down cell and listens for the name it is announced with (a miss turns its
  // pair back as soon as the second flip ends, so the description alone may be too late for
  // it); a tap the board does not take yet is tried again, as a player would.
  auto turn = [&](const std::string& id) {
    for (int attempt = 0; attempt < 4 && !won; ++attempt) {
      const json before = app.dump();
      if (!before.is_object()) return std::string();
      won = before.at("hud").at("status") == "You Won";
      if (won) last = before;
      const json cell = byId(before.at("access"), id);
      if (cell.is_object() && cell["name"].get<std::string>().find(", empty") != std::string::npos)
        return std::string();  // its pair has gone
      if (won || !cell.is_object()) {  // the board is covered or gone now
        app.send("wait 0.3\n");
        continue;
      }
      app.send("activate " + id + "\nwait 0.42\n");  // the flip
      json s = app.dump();
      if (!s.is_object()) return std::string();
      won = s.at("hud").at("status") == "You Won";
      if (won) last = s;
      const json& said = s.at("access").at("spoken");
      const auto fresh = s.at("access").at("spokenCount").get<std::size_t>() -
                         before.at("access").at("spokenCount").get<std::size_t>();
      std::string face;
      for (std::size_t k = said.size() - std::min(fresh, said.size()); k < said.size() && face.empty(); ++k)
        if (said[k].get<std::string>().find(" of ") != std::string::npos) face = said[k];
      if (face.empty()) {
        app.send("wait 0.3\n");
        continue;
      }
      auto& at = heard[face];
      if (std::find(at.begin(), at.end(), id) == at.end()) at.push_back(id);
      return face;
    }
    return std::string();
  };
  std::vector<std::string> done;
  auto isDone = [&](const std::string& id) { return std::find(done.begin(), done.end(), id) != done.end(); };
  for (int round = 0; round < 60 && !won; ++round) {
    // A pair heard already goes first.
    bool matched = false;
    for (auto& [face, at] : heard)
      if (at.size() == 2 && !isDone(at[0])) {
        turn(at[0]);
        turn(at[1]);
        done.push_back(at[0]);
        done.push_back(at[1]);
        matched = true;
        break;
      }
    if (matched) continue;
    // Else a cell not heard yet, and its twin if it was heard, else another new one.
    std::vector<std::string> fresh;
    for (const auto& c : board) {
      const std::string id = c["id"];
      bool known = isDone(id);
      for (auto& [face, at] : heard) known = known || std::find(at.begin(), at.end(), id) != at.end();
      if (!known) fresh.push_back(id);
    }
    if (fresh.empty()) break;
    const std::string first = turn(fresh[0]);
    if (first.empty()) continue;
    const auto& twins = heard[first];
    const std::string second = twins.size() == 2 ? (twins[0] == fresh[0] ? twins[1] : twins[0])
                                                 : (fresh.size() > 1 ? fresh[1] : std::string());
    if (second.empty()) continue;
    if (turn(second) == first) {
      done.push_back(fresh[0]);
      done.push_back(second);
    }
  }
  if (!won) last = app.waitFor([](const json& st) { return st.at("hud").at("status") == "You Won"; }, 2);
  ASSERT_TRUE(last.is_object()) << "the board was not cleared by ear: " << app.dump().at("access").at("spoken").dump();
  a = last.at("access");
  const json& spoken = a.at("spoken");
  EXPECT_TRUE(contains(spoken, "You Won")) << spoken.dump();
  EXPECT_TRUE(contains(spoken, "Match. Score " + std::to_string(last.at("hud").at("score").get<int>())))
      << "the last match says the final score: " << spoken.dump();
  EXPECT_NE(spoken.dump().find(" of "), std::string::npos) << "turned cards are named: " << spoken.dump();
  EXPECT_EQ(app.finish(), 0);
}

TEST(ScreenReader, TheTimeLeftIsSpokenAtEachTenSeconds) {
  e2e::DataDir data("reader-time");
  FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "3", "--window", "360x800",
                  "--script", "-"});
  ASSERT_TRUE(waitForName(app, "Let's play").is_object());
  ASSERT_TRUE(app.send("wait 0.7\nactivate Avatar0\nactivate NameInput\ntype Timer\nactivate ConfirmButton\n"));
  json a = waitForName(app, "Got it!");
  ASSERT_TRUE(a.is_object());
  ASSERT_TRUE(app.send("activate TutorialCloseButton\nwait 1\nactivate PauseButton\nwait 1.2\n"
                       "activate SpeechToggle\nactivate ResumeButton\nwait 17\n"));
  a = access(app);
  EXPECT_TRUE(contains(a["spoken"], "40 seconds left")) << a["spoken"].dump();
  EXPECT_TRUE(contains(a["spoken"], "30 seconds left")) << a["spoken"].dump();
  EXPECT_FALSE(contains(a["spoken"], "20 seconds left")) << "not yet";
  // A pause window takes the reader with it: the board is not reachable beneath it.
  ASSERT_TRUE(app.send("activate PauseButton\nwait 1\n"));
  a = access(app);
  EXPECT_EQ(a["layer"], "PauseWindow");
  EXPECT_TRUE(cells(a).empty());
  EXPECT_EQ(byName(a, "Sound effects")["role"], "switch");
  EXPECT_EQ(app.finish(), 0);
}

}  // namespace
