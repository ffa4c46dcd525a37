// Whole-app scenarios of the game scene flow on the real binary, headless, with the embedded
// backend in a fresh data directory: sign-up, returning players, offline start, the name and
// avatar alerts, rate-us, pause and its switches across runs, the back key and quitting.
// Runs that reuse a data directory are the same installation started again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowDriver.h"

using e2e::contains;
using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

// Runs in this file differ just in data directory and network; the seed is fixed, so a second run
// on the same directory differs from the first through what was saved there.
std::vector<std::string> args(const DataDir& dir, const std::string& network = "lan") {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "3", "--network", network, "--script", "-"};
}

// Compares the whole list, so it is false during a cross-fade, when the old and the new screen are
// both listed.
bool onlyScreen(const json& s, const std::string& name) { return s["screens"] == json::array({name}); }

// Returns once the splash has gone completely. Callers test the result with is_object() before
// reading from it, since a wait that fails gives no state object.
json waitForGame(FlowDriver& app) {
  return app.waitFor([](const json& s) { return onlyScreen(s, "GamePlayScreen"); });
}

// Every game of a run that nobody plays is lost on time.
json waitForGameOver(FlowDriver& app, double step) {
  // A smaller step notices the end of the game sooner, which matters to a caller that measures
  // time from it; 0.5 is enough where a later check has plenty of slack.
  return app.waitFor([](const json& s) { return s["hud"]["status"] == "You Lost Time Taken 45"; }, 60, step);
}

// After `steps` the app has run its quit steps and ended by itself.
void expectQuitAfter(FlowDriver& app, const std::string& steps) {
  // The steps must include enough waiting for the app to end, because the dump straight after them
  // is expected to give no state. The log is read after finish(), when the run is complete.
  app.send(steps);
  EXPECT_FALSE(app.dump().is_object()) << "the app should have quit";
  EXPECT_EQ(app.finish(), 0);
  EXPECT_NE(app.log().find("QuitApp"), std::string::npos);
}

// An interstitial shown over the game takes every tap until it is closed.
void closeAdIfShowing(FlowDriver& app) {
  // The state is checked first because the app may already have ended. Without an ad nothing is
  // sent, so no time passes in the game.
  json s = app.dump();
  if (s.is_object() && s["ads"]["showing"] == true) app.send("tap AdCloseButton\nwait 0.3\n");
}

// A fresh installation that has signed up, with the tutorial shown and closed.
void installAndSignUp(const DataDir& dir) {
  // This run counts as launch 1. Waiting for the tutorial matters: its flag is saved by the time
  // the window is up, so later runs on this directory open without it. A failed ASSERT here leaves
  // just this helper, and the calling test goes on.
  FlowDriver app(args(dir));
  ASSERT_TRUE(e2e::signUp(app, "Avatar1", "Bert"));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_EQ(app.finish(), 0);
}

}  // namespace

TEST(SceneFlow, NewPlayerSignsUpAndReturningPlayerGoesStraightToTheGame) {
  DataDir dir("signup");
  {
    FlowDriver app(args(dir));
    // The splash must be seen alone and without windows, before sign-up opens its window on top.
    json splash = app.waitFor([](const json& s) { return onlyScreen(s, "SplashScreen"); });
    ASSERT_TRUE(splash.is_object());
    EXPECT_TRUE(splash["windows"].empty());
    ASSERT_TRUE(e2e::signUp(app, "Avatar2", "Anna Smith"));
    // Arrival: the game-play screen fades in while the splash fades out.
    json game = app.waitFor([](const json& s) { return contains(s["screens"], "GamePlayScreen"); }, 30, 0.05);
    // Matching as soon as the new screen is listed, not when it is alone, catches the start of the
    // fade; its time is the zero point for the tutorial delay below.
    ASSERT_TRUE(game.is_object());
    // Two words were typed, but the first alone is shown and stored: "Anna Smith" becomes "Anna".
    EXPECT_EQ(game["hud"]["name"], "Anna");
    EXPECT_EQ(game["prefs"]["playerName"], "Anna");
    EXPECT_EQ(game["prefs"]["avatarIndex"], 2);
    EXPECT_EQ(game["prefs"]["isLoggedIn"], true);
    EXPECT_EQ(game["prefs"]["launchCount"], 1);
    EXPECT_FALSE(hasWindow(game, "TutorialWindow"));

    json tutorial = app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }, 3, 0.05);
    ASSERT_TRUE(tutorial.is_object());
    // Each sighting can come up to one 0.05 s step late, so the difference can be off by that much
    // either way; the 0.12 tolerance covers this with some room.
    EXPECT_NEAR(tutorial["time"].get<double>() - game["time"].get<double>(), 1.5, 0.12);
    // The flag is already set while the window is still open, so quitting without closing the
    // tutorial also counts as having seen it.
    EXPECT_EQ(tutorial["prefs"]["didShowTutorial"], true);
    app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n");
    EXPECT_TRUE(app.dump()["windows"].empty());
    ASSERT_EQ(app.finish(), 0);
    const std::string log = app.log();
    EXPECT_NE(log.find("SelectAvatar 2"), std::string::npos);
    EXPECT_NE(log.find("SubmitUserName 2"), std::string::npos);
  }
  {
    FlowDriver app(args(dir));
    bool sawSplash = false, sawSignUp = false;
    // The condition runs on each polled state, so it also records what appeared on the way; one
    // dump at the end could not tell whether the splash or the sign-up window had been there.
    json game = app.waitFor([&](const json& s) {
      sawSplash = sawSplash || contains(s["screens"], "SplashScreen");
      sawSignUp = sawSignUp || hasWindow(s, "GuestLoginWindow");
      return onlyScreen(s, "GamePlayScreen");
    });
    ASSERT_TRUE(game.is_object());
    EXPECT_TRUE(sawSplash);
    EXPECT_FALSE(sawSignUp);
    EXPECT_EQ(game["hud"]["name"], "Anna");
    EXPECT_EQ(game["prefs"]["launchCount"], 2);
    // Longer than the 1.5 s after which the tutorial came in the first run, so an empty window
    // list here means it is not coming.
    app.send("wait 2.5\n");
    EXPECT_TRUE(app.dump()["windows"].empty()) << "the tutorial comes once per installation";
    EXPECT_EQ(app.finish(), 0);
  }
}

// The cases share one run, so their order matters: the row without an avatar has to come first,
// because a choice made in a later row stays selected.
TEST(SceneFlow, SignUpRefusesAMissingAvatarAndShortNames) {
  DataDir dir("alerts");
  FlowDriver app(args(dir));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "GuestLoginWindow"); }).is_object());
  // The sign-up window takes no taps while it fades in, so the first case must wait for it.
  app.send("wait 1.3\n");
  const std::string kShort = "Player name should contain \n atleast 4 letters";
  struct Case {
    std::string avatar, name, body;
  } cases[] = {
      {"", "Anna Smith", "Choose a suitable Avatar"},  // whatever the name
      {"Avatar1", "Ann", kShort},
      {"Avatar1", "Ann Smith", kShort},  // only the first word counts
      {"Avatar1", "", kShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.avatar.empty()) app.send("tap " + c.avatar + "\n");
    // Typing has to replace the field's text: if "Ann" were added after "Anna Smith", the first
    // word would still be long enough and the alert would not come.
    app.send("type " + c.name + "\ntap ConfirmButton\n");
    json s = app.dump();
    EXPECT_EQ(s["dialog"]["showing"], true);
    EXPECT_EQ(s["dialog"]["title"], "ALERT");
    EXPECT_EQ(s["dialog"]["body"], c.body);
    EXPECT_TRUE(hasWindow(s, "GuestLoginWindow"));
    // The first wait lets the dialog finish appearing so that OK takes the tap; the second lets it
    // fade out, so that it no longer counts as showing.
    app.send("wait 0.6\ntap DialogOKButton\nwait 0.6\n");
    s = app.dump();
    EXPECT_EQ(s["dialog"]["showing"], false);
    EXPECT_TRUE(hasWindow(s, "GuestLoginWindow")) << "the sign-up window stays open";
    EXPECT_EQ(s["prefs"]["isLoggedIn"], false);
  }
  // Four letters is the shortest name accepted. No avatar is tapped here, so this also relies on
  // the earlier choice having survived the alerts.
  app.send("type Anna\ntap ConfirmButton\n");
  EXPECT_TRUE(waitForGame(app).is_object());
  EXPECT_EQ(app.finish(), 0);
}

TEST(SceneFlow, FirstRunOfflineShowsNoInternetThenQuitsWhateverThePlayerPresses) {
  // Either answer ends the app, so each needs its own run. The std::string type is needed too,
  // since two plain literals could not be joined with + below.
  for (const std::string answer : {"tap DialogOKButton", "key back"}) {
    SCOPED_TRACE(answer);
    DataDir dir("offline");
    FlowDriver app(args(dir, "offline"));
    json s = app.waitFor([](const json& st) { return st["dialog"]["showing"] == true; });
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["dialog"]["title"], "NO INTERNET");
    EXPECT_EQ(s["dialog"]["body"], "Please enable Internet \nconnection and try again");
    EXPECT_TRUE(s["windows"].empty());
    expectQuitAfter(app, "wait 0.6\n" + answer + "\nwait 2\n");
  }
}

TEST(SceneFlow, RateUsComesAfterTheFirstGameOverOfTheThirdLoginOnly) {
  DataDir dir("rate");
  installAndSignUp(dir);  // login 1
  {
    FlowDriver app(args(dir));  // login 2: no prompt after a game over
    ASSERT_TRUE(waitForGame(app).is_object());
    json over = waitForGameOver(app, 0.5);
    ASSERT_TRUE(over.is_object());
    app.send("wait 1.5\n");
    // The prompt is due one second after a game over, so after 1.5 s its absence means that this
    // login does not bring it.
    EXPECT_FALSE(hasWindow(app.dump(), "RateUsWindow"));
    EXPECT_EQ(app.finish(), 0);
  }
  FlowDriver app(args(dir));  // login 3
  json game = waitForGame(app);
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["prefs"]["launchCount"], 3);
  // The fine step keeps the timing below valid: the end is noticed at most 0.05 s late, so the
  // first check falls by about 0.85 s, before the prompt is due, and the second at 1.3 s or later.
  json over = waitForGameOver(app, 0.05);
  ASSERT_TRUE(over.is_object());
  EXPECT_EQ(over["hud"]["standing"], "Standing: 1") << "the score of the second run is on the leaderboard";
  app.send("wait 0.8\n");
  EXPECT_FALSE(hasWindow(app.dump(), "RateUsWindow")) << "one second after the game over, not before";
  app.send("wait 0.5\n");
  EXPECT_TRUE(hasWindow(app.dump(), "RateUsWindow"));
  // The prompt can open together with an interstitial, which would swallow the tap on the button.
  closeAdIfShowing(app);
  app.send("tap RateLaterButton\nwait 0.4\n");
  EXPECT_TRUE(app.dump()["windows"].empty());

  over = waitForGameOver(app, 0.5);
  ASSERT_TRUE(over.is_object());
  app.send("wait 1.5\n");
  EXPECT_FALSE(hasWindow(app.dump(), "RateUsWindow")) << "at most once per run";
  EXPECT_EQ(app.finish(), 0);
  EXPECT_NE(app.log().find("Rate..........!!!!!3 PreferenceManager.didRate False"), std::string::npos);
}

TEST(SceneFlow, PauseFreezesTheGameAndItsSwitchesSurviveARestartOfTheApp) {
  DataDir dir("pause");
  installAndSignUp(dir);
  {
    FlowDriver app(args(dir));
    ASSERT_TRUE(waitForGame(app).is_object());
    app.send("wait 3\ntap PauseButton\nwait 0.4\n");
    json paused = app.dump();
    EXPECT_TRUE(hasWindow(paused, "PauseWindow"));
    EXPECT_EQ(paused["pause"]["paused"], true);
    EXPECT_EQ(paused["pause"]["musicTick"], true);
    app.send("wait 2\n");
    // Compared with the snapshot taken when the game was paused, not with a fixed number, so the
    // test does not depend on when the clock started.
    EXPECT_EQ(app.dump()["hud"]["timer"], paused["hud"]["timer"]) << "no time passes while paused";
    app.send("tap MusicToggle\ntap SFXToggle\n");
    json toggled = app.dump();
    EXPECT_EQ(toggled["prefs"]["isMusicEnabled"], false);
    EXPECT_EQ(toggled["prefs"]["isSFXEnabled"], false);
    EXPECT_EQ(toggled["pause"]["musicTick"], false);
    EXPECT_EQ(toggled["pause"]["sfxTick"], false);
    app.send("tap ResumeButton\nwait 0.4\n");
    json resumed = app.dump();
    EXPECT_TRUE(resumed["windows"].empty());
    EXPECT_EQ(resumed["pause"]["paused"], false);
    app.send("wait 2\n");
    // The timer counts down, so a smaller value proves that it is running again.
    EXPECT_LT(app.dump()["hud"]["timer"].get<double>(), paused["hud"]["timer"].get<double>());
    EXPECT_EQ(app.finish(), 0);
  }
  FlowDriver app(args(dir));
  ASSERT_TRUE(waitForGame(app).is_object());
  app.send("tap PauseButton\nwait 0.4\n");
  json s = app.dump();
  EXPECT_EQ(s["prefs"]["isMusicEnabled"], false);
  EXPECT_EQ(s["prefs"]["isSFXEnabled"], false);
  EXPECT_EQ(s["pause"]["musicTick"], false);
  EXPECT_EQ(s["pause"]["sfxTick"], false);
  app.send("tap MusicToggle\n");
  // One tap brings the tick back, which shows that the switch started this run from its saved
  // state and still works.
  EXPECT_EQ(app.dump()["pause"]["musicTick"], true);
  EXPECT_EQ(app.finish(), 0);
}

TEST(SceneFlow, RestartConfirmedFromThePauseWindowDealsANewGame) {
  DataDir dir("restart");
  installAndSignUp(dir);
  FlowDriver app(args(dir));
  ASSERT_TRUE(waitForGame(app).is_object());
  app.send("wait 4\n");
  closeAdIfShowing(app);
  // The pause window's restart shares its name with the game-play screen's, which it covers.
  app.send("tap PauseButton\nwait 0.4\ntap RestartButton\nwait 0.6\n");
  json asked = app.dump();
  ASSERT_TRUE(hasWindow(asked, "PauseWindow"));
  ASSERT_EQ(asked["dialog"]["showing"], true);
  app.send("tap DialogYesButton\n");
  // This status is brief, hence the fine step, and it has to match the app's text letter for
  // letter.
  json restarting = app.waitFor([](const json& st) { return st["hud"]["status"] == "Restaring the Game"; }, 3, 0.05);
  ASSERT_TRUE(restarting.is_object());
  // Must follow the wait above: the old game also has cards on the table, so an empty status alone
  // could match before the restart has begun.
  json dealt = app.waitFor([](const json& st) { return st["hud"]["status"] == "" && !st["cards"].empty(); }, 3, 0.05);
  ASSERT_TRUE(dealt.is_object());
  EXPECT_TRUE(dealt["windows"].empty());
  EXPECT_EQ(dealt["pause"]["paused"], false);
  EXPECT_EQ(dealt["hud"]["score"], 100) << "a fresh game";
  EXPECT_EQ(app.finish(), 0);
}

TEST(SceneFlow, BackKeyClosesDialogsAndWindowsIgnoresFadesAndFinallyAsksToQuit) {
  DataDir dir("back");
  installAndSignUp(dir);
  FlowDriver app(args(dir));
  ASSERT_TRUE(waitForGame(app).is_object());
  app.send("wait 2\n");

  // On the pause window: it fades out and the game runs again, as with its resume control.
  app.send("tap PauseButton\nwait 0.4\n");
  ASSERT_EQ(app.dump()["pause"]["paused"], true);
  app.send("key back\nwait 0.4\n");
  json s = app.dump();
  EXPECT_TRUE(s["windows"].empty());
  EXPECT_EQ(s["pause"]["paused"], false);
  // More than a full second, so that even a clock kept in whole seconds would have moved.
  app.send("wait 1.1\n");
  EXPECT_LT(app.dump()["hud"]["timer"].get<double>(), s["hud"]["timer"].get<double>()) << "the clock runs";

  // During a fade: ignored.
  app.send("tap PauseButton\nwait 0.1\nkey back\nwait 0.4\n");
  s = app.dump();
  // The key came 0.1 s into the fade. It neither closed the pause window nor fell through to the
  // quit dialog.
  EXPECT_TRUE(hasWindow(s, "PauseWindow"));
  EXPECT_EQ(s["dialog"]["showing"], false);
  app.send("tap ResumeButton\nwait 0.4\n");

  // Nothing open: the quit dialog; an interstitial is asked for 0.7 s later even on a cancel.
  app.send("key back\n");
  s = app.dump();
  EXPECT_EQ(s["dialog"]["showing"], true);
  EXPECT_EQ(s["dialog"]["title"], "QUIT GAME");
  EXPECT_EQ(s["dialog"]["body"], "Are you sure you \nwant to quit the game?");
  // Marks the end of the log at this moment, so that the search below cannot match an interstitial
  // from earlier in the run.
  const std::string before = app.log();
  // On a dialog: the cancel path closes it.
  app.send("wait 0.6\nkey back\nwait 0.6\n");
  s = app.dump();
  EXPECT_EQ(s["dialog"]["showing"], false);
  EXPECT_TRUE(s["windows"].empty());
  EXPECT_GT(app.log().size(), before.size());
  // The two waits add up to 1.2 s since the dialog opened, well past the 0.7 s after which the ad
  // is asked for.
  EXPECT_NE(app.log().find("Interstitial ready", before.size()), std::string::npos);
  // An open ad would take the tap on the quit button that comes next.
  closeAdIfShowing(app);

  // Quit confirmed: "Quitting game...", the back key does nothing, the app ends 0.5 s later.
  app.send("tap QuitButton\nwait 0.6\ntap DialogYesButton\nwait 0.55\n");
  s = app.dump();
  ASSERT_TRUE(s.is_object());
  EXPECT_EQ(s["loading"]["showing"], true);
  EXPECT_EQ(s["loading"]["text"], "Quitting game...");
  app.send("key back\n");
  s = app.dump();
  // The app may already have ended by this dump, so the dialog is checked just when there is still
  // a state to read.
  if (s.is_object()) {
    EXPECT_EQ(s["dialog"]["showing"], false);
  }
  expectQuitAfter(app, "wait 1\n");
}

TEST(SceneFlow, ShareCopiesTheInvitationAndOpensAMailDraft) {
  DataDir dir("share");
  installAndSignUp(dir);
  FlowDriver app(args(dir));
  ASSERT_TRUE(waitForGame(app).is_object());
  // At this width the bar leaves Share to the pause window.
  app.send("tap PauseButton\nwait 0.5\ntap ShareButton\nwait 0.1\n");
  ASSERT_TRUE(app.dump().is_object());
  EXPECT_EQ(app.finish(), 0);
  const std::string log = app.log();
  // The draft's text is percent-encoded in the link: %20 is a space, %2C a comma and %0A a line
  // break.
  EXPECT_NE(log.find("mailto:?subject=I%20want%20to%20play%20Memory&body=Hi%20there%2C%0A"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Android%20%3A%20App%3Ahttps%3A%2F%2F"), std::string::npos);
}
