// The two screens of the game scene: the splash (title art and its status line) and the
// game-play screen (countdown, score, status line, the player's name, avatar and standing,
// pause, restart, share and quit controls, and the area the board sits in). Each panel is a
// full-screen object named after its UIScreens member with an AlphaGroup and a UIScreen.
#pragma once

#include <array>

#include "runtime/Button.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "ui/UIScreen.h"
#include "ui/panels/GamePlayLayout.h"
#include "ui/panels/PanelStyle.h"

struct SplashScreenPanel {
  rt::Handle<UIScreen> screen;
  rt::Handle<rt::TextLabel> splashScreenStatusLabel;
  rt::Handle<rt::SceneObject> splashScreenWheel;
};

// The finished game's summary over the board ("GameSummary", hidden until a game's end): its
// headline, three stars, a row for the new-best badge, the figures ("SummaryScore",
// "SummaryTimeLeft", "SummaryMatches", "SummaryMistakes", "SummaryBest"), the wasted-flips
// line and a spare line ("SummaryExtra").
struct GameSummaryPanel {
  rt::Handle<rt::SceneObject> root;
  rt::Handle<rt::TextLabel> headline, score, timeLeft, matches, mistakes, best, extraLine;
  std::array<rt::Handle<rt::Image>, 3> stars;
};

struct GamePlayScreenPanel {
  rt::Handle<UIScreen> screen;
  rt::Handle<rt::TextLabel> turnTimer;       // seconds left
  rt::Handle<rt::Image> timerFillImage;      // horizontal fill, 1 = full time left
  rt::Handle<rt::TextLabel> ScoreText;
  rt::Handle<rt::TextLabel> statusText;
  // Matches in a row, on the status line's place while it is empty ("StreakLabel").
  rt::Handle<rt::TextLabel> streakLabel;
  // "Daily deal", on the status line's place while the day's deal is in play and nothing else
  // is there ("DailyDealCaption").
  rt::Handle<rt::TextLabel> dailyDealCaption;
  rt::Handle<rt::TextLabel> localPlayerNameLabel;
  rt::Handle<rt::TextLabel> localPlayerStatsLabel;
  rt::Handle<rt::Image> localPlayerAvatarImage;
  rt::Handle<rt::Button> pauseButton, restartButton, shareButton, quitButton;
  // The player's progress: the level ring around the avatar (radial fill, 1 = next level), the
  // level number, the coin balance and the best score.
  rt::Handle<rt::Image> levelRingFill;
  rt::Handle<rt::TextLabel> levelLabel, coinsLabel, bestLabel;
  // Hidden until a game over celebrates: a new best ("NewBestBadge", in the summary) and a win
  // ("Celebration", with an AlphaGroup and star children, drawn under the summary and the bars).
  rt::Handle<rt::SceneObject> newBestBadge, celebration;
  GameSummaryPanel summary;
  // A small dot on the avatar ring, hidden until progress waits to reach the server.
  rt::Handle<rt::SceneObject> pendingSyncMark;
  // Dots on the level badge ("PendingXPMark") and the best-score chip ("PendingBestMark"),
  // hidden until the XP or best shown counts finished games the server has not verified yet.
  rt::Handle<rt::SceneObject> pendingXPMark, pendingBestMark;
  // Hidden until a game over: its result line ("2 wasted flips"), in the summary.
  rt::Handle<rt::TextLabel> resultLine;
  // Plays the day's deal, the same for every player (the game asks the backend for it).
  rt::Handle<rt::Button> dailyButton;
  // In the Daily button's place while a replay plays: plays the rest at once.
  rt::Handle<rt::Button> replaySkipButton;
  rt::Handle<rt::Button> leaderboardButton, achievementsButton, settingsButton, shopButton;
  // Every face for a second, for coins or a rewarded video ("PeekButton").
  rt::Handle<rt::Button> peekButton;
  // Parent for the memory board, drawn under the bars: the layout centres it in the space
  // between them and scales it to fit (tell it the board's size: layout->setBoardSize).
  rt::Handle<rt::SceneObject> boardArea;
  rt::Handle<GamePlayLayout> layout;
};

// `parent` spans the screen in the panels' 1080 x 1920 design units (a UI root of that
// reference, or a PanelUnits under another one).
SplashScreenPanel buildSplashScreen(rt::SceneObject& parent, const PanelStyle& style = {});
GamePlayScreenPanel buildGamePlayScreen(rt::SceneObject& parent, const PanelStyle& style = {});
