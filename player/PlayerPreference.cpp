// Typed preferences over the settings store, and the first-launch set-up.
#include "player/PlayerPreference.h"

#include "runtime/Runtime.h"
#include "runtime/SettingsStore.h"

// Looked up on each call, so every accessor here needs a current runtime, and a changed runtime
// takes effect at once.
rt::SettingsStore& PlayerPreference::store() { return rt::Runtime::current().settings(); }

// An absent key reads false, which is why the first-launch set-up has to write the switches that
// start on.
bool PlayerPreference::getBool(const char* key) { return store().getInt(key, 0) == 1; }
void PlayerPreference::setBool(const char* key, bool value) { store().setInt(key, value ? 1 : 0); }

std::string PlayerPreference::playerName() { return store().getString(KEY_PLAYERNAME, "Player"); }
void PlayerPreference::playerName(const std::string& value) { store().setString(KEY_PLAYERNAME, value); }
std::string PlayerPreference::language() { return store().getString(KEY_LANGUAGE, ""); }
void PlayerPreference::language(const std::string& value) { store().setString(KEY_LANGUAGE, value); }

int PlayerPreference::avatarIndex() { return store().getInt(KEY_AVATARINDEX, 0); }
void PlayerPreference::avatarIndex(int value) { store().setInt(KEY_AVATARINDEX, value); }

int PlayerPreference::coins() { return store().getInt(KEY_COINS, 0); }
// The old balance must be read before the write, or the event would carry the new value twice.
// Listeners run after the write, so coins() already gives them the new balance: 1200 over a stored
// 1000 raises (1000, 1200). The value is stored as given, with no lower bound.
void PlayerPreference::coins(int value) {
  const int previous = store().getInt(KEY_COINS, 0);
  store().setInt(KEY_COINS, value);
  OnPlayerOfflineCoinsUpdatedEvent.raise(previous, value);
}

int PlayerPreference::playerXP() { return store().getInt(KEY_PLAYERXP, 0); }
void PlayerPreference::playerXP(int value) { store().setInt(KEY_PLAYERXP, value); }

int PlayerPreference::launchCount() { return store().getInt(KEY_LAUNCHCOUNT, 0); }
void PlayerPreference::launchCount(int value) { store().setInt(KEY_LAUNCHCOUNT, value); }

bool PlayerPreference::didRate() { return getBool(KEY_DIDRATE); }
void PlayerPreference::didRate(bool value) { setBool(KEY_DIDRATE, value); }

bool PlayerPreference::transferCodeShown() { return getBool(KEY_TRANSFERCODESHOWN); }
void PlayerPreference::transferCodeShown(bool value) { setBool(KEY_TRANSFERCODESHOWN, value); }
bool PlayerPreference::didShowTutorial() { return getBool(KEY_DIDSHOWTUTORIAL); }
void PlayerPreference::didShowTutorial(bool value) { setBool(KEY_DIDSHOWTUTORIAL, value); }

// The key's presence is tested first because getBool cannot tell a stored 0 from no choice. With
// systemPrefers true, a stored 0 still gives false, while an absent key gives true.
bool PlayerPreference::reducedMotionOr(bool systemPrefers) {
  if (!store().hasKey(KEY_REDUCEDMOTION)) return systemPrefers;
  return getBool(KEY_REDUCEDMOTION);
}
void PlayerPreference::reducedMotion(bool value) { setBool(KEY_REDUCEDMOTION, value); }

bool PlayerPreference::speechEnabled() { return getBool(KEY_SPEECH); }
void PlayerPreference::speechEnabled(bool value) { setBool(KEY_SPEECH, value); }

bool PlayerPreference::vibrationEnabled() { return getBool(KEY_VIBRATION); }
void PlayerPreference::vibrationEnabled(bool value) { setBool(KEY_VIBRATION, value); }

bool PlayerPreference::isSFXEnabled() { return getBool(KEY_SFX); }
void PlayerPreference::isSFXEnabled(bool value) { setBool(KEY_SFX, value); }

bool PlayerPreference::isMusicEnabled() { return getBool(KEY_MUSIC); }
void PlayerPreference::isMusicEnabled(bool value) { setBool(KEY_MUSIC, value); }

bool PlayerPreference::isLoggedIn() { return getBool(KEY_LOGGEDIN); }
void PlayerPreference::isLoggedIn(bool value) { setBool(KEY_LOGGEDIN, value); }

// There are two fallbacks: the default text serves an absent key, and value_or serves stored text
// that names no member.
LoginType PlayerPreference::loginType() {
  return parseLoginType(store().getString(KEY_LOGINTYPE, "None")).value_or(LoginType::None);
}
void PlayerPreference::loginType(LoginType value) { store().setString(KEY_LOGINTYPE, toString(value)); }

Difficulty PlayerPreference::difficulty() {
  return parseDifficulty(store().getString(KEY_DIFFICULTY, "Normal")).value_or(Difficulty::Normal);
}
void PlayerPreference::difficulty(Difficulty value) { store().setString(KEY_DIFFICULTY, toString(value)); }

// This does not go through getBool because the default is the other way round: absent means on,
// and so does any stored number except 0.
bool PlayerPreference::reminderEnabled() { return store().getInt(KEY_REMINDER, 1) != 0; }
void PlayerPreference::reminderEnabled(bool value) { store().setInt(KEY_REMINDER, value ? 1 : 0); }

std::string PlayerPreference::cardTheme() { return store().getString(KEY_CARDTHEME, "classic"); }
void PlayerPreference::cardTheme(const std::string& value) { store().setString(KEY_CARDTHEME, value); }
std::string PlayerPreference::cardBack() { return store().getString(KEY_CARDBACK, ""); }
void PlayerPreference::cardBack(const std::string& value) { store().setString(KEY_CARDBACK, value); }

// The default -1 fails the range test like any bad stored value, so both end as "not chosen".
int PlayerPreference::reminderHour() {
  const int hour = store().getInt(KEY_REMINDERHOUR, -1);
  return hour >= 0 && hour < 24 ? hour : -1;
}
// Forgetting deletes the key instead of storing a marker value. Any value outside 0..23 does this,
// so 24 clears the choice just as -1 does.
void PlayerPreference::reminderHour(int value) {
  if (value >= 0 && value < 24) store().setInt(KEY_REMINDERHOUR, value);
  else store().deleteKey(KEY_REMINDERHOUR);
}

// Reads the comma-separated list leniently, dropping bad items and keeping the order of the rest:
// "7,,25,x,18" gives 7 and 18. Nothing is written back here.
std::vector<int> PlayerPreference::startHours() {
  std::vector<int> hours;
  const std::string text = store().getString(KEY_STARTHOURS);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t comma = text.find(',', at);
    // The last item has no comma after it, so the end of the text stands in for one; the step past
    // it then ends the loop.
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(at, comma - at);
    // At most two characters, all digits, means std::stoi can neither throw nor overflow. A sign
    // or a space makes the item invalid.
    if (!item.empty() && item.size() <= 2 && item.find_first_not_of("0123456789") == std::string::npos) {
      const int hour = std::stoi(item);
      if (hour < 24) hours.push_back(hour);
    }
    at = comma + 1;
  }
  return hours;
}

// Rewrites the whole list from its parsed form, so items that startHours() rejected disappear from
// the store here. The change is not flushed by this method; it waits for the next save.
void PlayerPreference::recordStartHour(int hour) {
  if (hour < 0 || hour > 23) return;
  auto hours = startHours();
  hours.push_back(hour);
  // The size test must come first: with fewer than 20 hours, end() - kStartHoursKept would point
  // before the beginning. With 21 hours just the oldest goes.
  if (hours.size() > kStartHoursKept) hours.erase(hours.begin(), hours.end() - kStartHoursKept);
  std::string text;
  // The comma goes in front of every hour but the first, so 7 and 18 become "7,18".
  for (int h : hours) text += (text.empty() ? "" : ",") + std::to_string(h);
  store().setString(KEY_STARTHOURS, text);
}

// Normal uses the bare key and the other boards append their name, so Hard reads "bestScoreHard".
// Renaming a Difficulty member's text would orphan the scores stored under it.
std::string PlayerPreference::BestScoreKey(Difficulty board) {
  return board == Difficulty::Normal ? std::string(KEY_BESTSCORE) : KEY_BESTSCORE + toString(board);
}
int PlayerPreference::bestScore(Difficulty board) { return store().getInt(BestScoreKey(board), 0); }
void PlayerPreference::bestScore(Difficulty board, int value) { store().setInt(BestScoreKey(board), value); }

// The marker is written right after the wipe, so later calls return at the check above it. The
// setters used below write to the same store, and coins(1000) also raises the offline coins event,
// with previous balance 0 because the store was just emptied.
void PlayerPreference::SetupGamePreferenceOnFirstLaunch() {
  auto& s = store();
  if (s.hasKey(KEY_FIRSTLAUNCH)) return;
  s.deleteAll();
  s.save();
  s.setInt(KEY_FIRSTLAUNCH, 1);
  vibrationEnabled(true);
  isSFXEnabled(true);
  isMusicEnabled(true);
  coins(1000);
  avatarIndex(0);
  s.save();
}

// The language is read before the wipe and written back after the set-up, because the set-up wipes
// the store again. Deleting everything here also removes the marker, without which the set-up
// would return at once and write no defaults. A kept "" is stored as "", which reads the same as
// an absent key.
void PlayerPreference::StartOver() {
  const std::string kept = language();
  auto& s = store();
  s.deleteAll();
  s.save();
  SetupGamePreferenceOnFirstLaunch();
  language(kept);
  s.save();
}

void PlayerPreference::Flush() { store().save(); }

// Running the set-up here is harmless on later launches: the marker makes it return before it
// touches anything.
void PlayerPreference::awake() { SetupGamePreferenceOnFirstLaunch(); }
// Both directions flush: a pause may be the last moment the app runs, a resume follows changes
// made while it was away.
void PlayerPreference::onApplicationPause(bool) { Flush(); }
void PlayerPreference::onApplicationQuit() { Flush(); }
