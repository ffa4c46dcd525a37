// The windows that show the player's progress and choices: settings (switches, board size,
// name and avatar), achievements and the leaderboard. Each is a full-screen object named after
// its UIWindows member with an AlphaGroup and a UIWindow, a backdrop and a centred card, built
// with the same frame as the other windows. Controls are named for scripts.
#pragma once

#include <array>
#include <vector>

#include "core/GameEnums.h"
#include "runtime/Button.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/Prefab.h"
#include "runtime/SceneObject.h"
#include "runtime/ScrollView.h"
#include "runtime/TextInput.h"
#include "runtime/TextLabel.h"
#include "ui/UIWindow.h"
#include "ui/panels/PanelStyle.h"

// A switch: the "off" art with the "on" tick mark over it while switched on.
struct ToggleParts {
  rt::Handle<rt::Button> button;
  rt::Handle<rt::SceneObject> tickMark;
};

struct SettingsWindowPanel {
  rt::Handle<UIWindow> window;
  ToggleParts music, sfx, vibration;  // "MusicToggle", "SFXToggle", "VibrationToggle"
  ToggleParts motion;                 // "MotionToggle": on unless motion is reduced
  // "DifficultyEasy", "DifficultyNormal", "DifficultyHard", in Difficulty order.
  std::array<rt::Handle<rt::Button>, 3> difficultyButtons;
  rt::Handle<rt::TextInput> nameInput;                // "SettingsNameInput"
  std::vector<rt::Handle<rt::Button>> avatarButtons;  // "SettingsAvatar" + index
  rt::Handle<rt::Button> saveButton, closeButton;     // "SaveProfileButton", "SettingsCloseButton"
  // The reminder: its switch ("ReminderToggle") and its hour ("ReminderTimeButton", a tap
  // moves it an hour on), beside the avatars.
  ToggleParts reminder;
  rt::Handle<rt::Button> statisticsButton;  // "StatisticsButton", in the title's corner
  // "LanguageButton" in the other corner, captioned with the choice's name.
  rt::Handle<rt::Button> languageButton;
  rt::Handle<rt::Button> shopButton;        // "SettingsShopButton", beside it
  rt::Handle<rt::Button> accountButton;     // "AccountButton", beside that
  rt::Handle<rt::Button> reminderTimeButton;
  rt::Handle<rt::TextLabel> reminderTimeLabel;
  PanelStyle style;                                   // for the selection tints
};

// One achievement row: "Achievement_" + id once the window fills it.
struct AchievementRowParts {
  rt::Handle<rt::SceneObject> object;
  rt::Handle<rt::Image> background, icon, progressFill;
  rt::Handle<rt::TextLabel> title, progress, reward;
  rt::Handle<rt::SceneObject> doneMark;
};

struct AchievementsWindowPanel {
  rt::Handle<UIWindow> window;
  rt::Handle<rt::Rect> rowsContent;  // a vertical scroll view's content, pivot at the top
  rt::Prefab rowTemplate;            // one row; placed by AddAchievementRow
  rt::Handle<rt::Button> closeButton;  // "AchievementsCloseButton"
  PanelStyle style;
};

struct LeaderboardWindowPanel {
  rt::Handle<UIWindow> window;
  rt::Handle<rt::TextLabel> boardLabel;  // which difficulty's board
  // "TopTab", "AroundTab", "FriendsTab".
  std::array<rt::Handle<rt::Button>, 3> tabButtons;
  // The list's viewport: carries the ScrollView; the recycling list goes on the same object.
  rt::Handle<rt::SceneObject> list;
  rt::Prefab::Build buildRow;  // builds one row (without its cell component) into an object
  rt::Handle<rt::SceneObject> loadingWheel;
  rt::Handle<rt::TextLabel> message;  // offline / error / empty
  rt::Handle<rt::Button> closeButton;  // "LeaderboardCloseButton"
  // The daily boards: "DailyTab" switches between the all-time and the daily board; the day
  // shown steps with "DayBackButton" / "DayForwardButton", "DayLabel" names it (the board label
  // says when today's resets), each step carrying an AlphaGroup that fades it while it leads nowhere;
  // "WatchWinnerButton" plays a closed day's winning run (beside today's board: yesterday's), in
  // the Close button's row.
  rt::Handle<rt::Button> dailyButton, dayBackButton, dayForwardButton, watchWinnerButton;
  rt::Handle<rt::TextLabel> dailyCaption, dayLabel;
  PanelStyle style;
};

// The statistics window: a tab per board and one for all ("StatsAllTab", "StatsEasyTab",
// "StatsNormalTab", "StatsHardTab"), a caption and a value per figure ("Stat" + name + "Value"),
// the pairs mixed up most ("StatMixup1".."StatMixup3"), where the figures come from, and
// "StatisticsCloseButton".
struct StatisticsWindowPanel {
  rt::Handle<UIWindow> window;
  std::array<rt::Handle<rt::Button>, 4> tabButtons;  // all, then in Difficulty order
  std::vector<rt::Handle<rt::TextLabel>> values;     // in StatisticsWindowPanel::kFigures order
  std::array<rt::Handle<rt::TextLabel>, 3> mixups;
  rt::Handle<rt::TextLabel> source;
  rt::Handle<rt::Button> closeButton;
  PanelStyle style;

  static constexpr const char* kFigures[] = {"Played", "Won", "WinRate", "BestScore", "AverageScore",
                                             "BestTimeLeft", "CurrentStreak", "BestStreak", "Accuracy"};
};

SettingsWindowPanel buildSettingsWindow(rt::SceneObject& canvas, int avatarCount, const PanelStyle& style = {});
AchievementsWindowPanel buildAchievementsWindow(rt::SceneObject& canvas, const PanelStyle& style = {});
StatisticsWindowPanel buildStatisticsWindow(rt::SceneObject& canvas, const PanelStyle& style = {});
LeaderboardWindowPanel buildLeaderboardWindow(rt::SceneObject& canvas, const PanelStyle& style = {});

// Copies the row template as row `index` of the achievements list and grows the content.
AchievementRowParts AddAchievementRow(AchievementsWindowPanel& panel, int index);
// The parts of a leaderboard row object made from the template.
struct LeaderboardRowParts {
  rt::Handle<rt::Image> background, avatar;
  rt::Handle<rt::TextLabel> position, name, value;
  rt::Handle<rt::Button> button;  // the row but its Watch button ("RowTap")
  rt::Handle<rt::Button> watch;   // "WatchButton"; plays the player's kept game
};
LeaderboardRowParts FindLeaderboardRowParts(rt::SceneObject& row);

// Height of one leaderboard row, in the panels' units.
constexpr float kLeaderboardRowHeight = 144;
// Width of a row's Watch button, at its right end: room for the longest translation of
// "Watch" at the smallest caption size.
constexpr float kLeaderboardWatchWidth = 240;
