// Achievements: lookups are first-match, ordinal and case-sensitive.
#include "player/AchievementsHandler.h"

#include "core/Game.h"
#include "player/PlayerProfile.h"
#include "runtime/Log.h"

namespace {
PlayerProfileServices* services() { return PlayerProfile::Services(); }
}  // namespace

void AchievementsHandler::LoadAchievementsData(const std::string& json) {
  rt::Log::info("AchievementsManager LoadAchievementsData");
  // With exceptions turned off, malformed text yields a discarded value, which the next line
  // tests.
  auto parsed = JSONHelper::Json::parse(json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    rt::Log::error("AchievementsManager stored achievements are not JSON, starting afresh");
    CreateNewAchievementsData();
    return;
  }
  auto it = parsed.find("achievements");
  if (it == parsed.end() || !it->is_array() || it->empty()) {
    CreateNewAchievementsData();
    return;
  }
  auto document = JSONHelper::FromJSON<AchievementsData>(parsed);
  if (!document) {
    rt::Log::error("AchievementsManager stored achievements do not read as records, starting afresh");
    CreateNewAchievementsData();
    return;
  }
  // Stored records are kept as they are. A definition without one gets none here:
  // IncrementAchievement then logs it as not found, while TakeServerState adds it.
  achievementsData_ = std::move(*document);
}

void AchievementsHandler::CreateNewAchievementsData() {
  rt::Log::info("AchievementsManager CreateNewAchievementsData");
  achievementsData_ = AchievementsData{};
  for (const auto& def : achievements)
    achievementsData_->achievements.emplace_back(def.achievementID, 0, def.stepsToComplete);
  SaveAchievementsData();
}

// The pointer leads into the records vector, so adding a record or replacing the document
// invalidates it.
AchievementData* AchievementsHandler::find(const std::string& achievementName) {
  if (!achievementsData_) return nullptr;
  for (auto& record : achievementsData_->achievements)
    if (record.achievementID == achievementName) return &record;
  return nullptr;
}

const AchievementData* AchievementsHandler::Find(const std::string& achievementName) const {
  return const_cast<AchievementsHandler*>(this)->find(achievementName);
}

// For these achievements completedSteps holds XP, so only the shortfall is added: with 1500
// recorded and xp 2300, the increment is 800 and score2000xp completes. A second call with the
// same xp changes nothing.
void AchievementsHandler::FollowXP(int xp) {
  for (const char* id : {"score2000xp", "score5000xp", "score10000xp"}) {
    const auto* record = find(id);
    if (record && !record->completed && record->completedSteps < xp) IncrementAchievement(id, xp - record->completedSteps);
  }
}

void AchievementsHandler::IncrementAchievement(const std::string& achievementName, int count) {
  if (!Game::isConnectedToInternet()) return;
  if (!achievementsData_) return;  // the login step has not loaded the document yet
  auto* record = find(achievementName);
  if (!record) {
    rt::Log::error(achievementName + " not found");
    return;
  }
  if (record->completed || count == 0) return;
  record->completedSteps += count;
  // Steps may pass the target and are not cut back: 9 of 10 plus 3 completes with 12 stored.
  if (record->completedSteps < record->stepsToComplete) {
    SaveAchievementsData();  // progress survives the run, not only completions
    return;
  }
  rt::Log::info("IncrementAchievement completed " + achievementName);
  // Set before completionSteps raises its event, so a subscriber that reports the same achievement
  // again is turned away by the completed check and no second reward is paid.
  record->completed = true;
  completionSteps(*record);
}

void AchievementsHandler::MarkAchievementAsCompleted(const std::string& achievementName) {
  if (!Game::isConnectedToInternet()) return;
  auto* record = find(achievementName);
  if (!record || record->completed) return;
  record->completedSteps = record->stepsToComplete;
  rt::Log::info("MarkAchievementAsCompleted " + achievementName);
  record->completed = true;
  completionSteps(*record);
}

// Unlike the two methods above, this one does not ask whether the game is online. It updates the
// definition first, because a new record and the record's target are both taken from it.
void AchievementsHandler::TakeServerState(const std::string& achievementName, int steps, bool completed,
                                          bool unlocked, int target, const std::string& title, int reward) {
  if (!achievementsData_) return;
  Achievement* def = nullptr;
  for (auto& a : achievements)
    if (a.achievementID == achievementName) def = &a;
  if (!def) return;
  if (!title.empty()) def->achievementTitle = title;
  if (reward >= 0) def->completionReward = reward;
  if (target > 0) def->stepsToComplete = target;
  auto* record = find(achievementName);
  if (!record) record = &achievementsData_->achievements.emplace_back(achievementName, 0, def->stepsToComplete);
  record->stepsToComplete = def->stepsToComplete;
  // Compared before the fields are overwritten. Stored 3 against a reported 4 is a change; the
  // same 3 again, still not completed, is not, so a repeated answer causes no save.
  const bool changed = record->completedSteps != steps || (completed && !record->completed);
  record->completedSteps = steps;
  // Handles everything except a new completion. A record already completed stays so even when the
  // server reports completed as false.
  if (!completed || record->completed) {
    if (changed) SaveAchievementsData();
    return;
  }
  record->completed = true;
  if (!unlocked) {
    SaveAchievementsData();
    return;
  }
  rt::Log::info("IncrementAchievement completed " + achievementName);
  completionSteps(*record);
}

// Shared end of every rewarded completion: event, coins, then save. Callers set completed
// beforehand so that the saved document includes it. The record is read only before the event,
// since a subscriber could replace the document it belongs to.
void AchievementsHandler::completionSteps(const AchievementData& record) {
  const Achievement* def = nullptr;
  for (const auto& a : achievements)
    if (a.achievementID == record.achievementID) {
      def = &a;
      break;
    }
  if (!def) return;  // no reward and no save; the record stays completed in memory
  const Achievement paid = *def;  // a subscriber may change the definitions
  onAchievementComplete.raise(paid);
  PlayerProfile::AddCoins(paid.completionReward, "achievement:" + paid.achievementID);
  SaveAchievementsData();
}

void AchievementsHandler::SaveAchievementsData() {
  auto* s = services();
  // Without services, a login or a document nothing is sent, and the progress stays in memory.
  if (!s || !s->ProfileLoggedIn() || !achievementsData_) return;
  const std::string text = JSONHelper::SerializeJSON(*achievementsData_);
  if (!text.empty()) s->UpdateUserData(Game::PLAYERDATA_ACHIEVEMENTS, text, true);
  rt::Log::info("SaveAchievementsData \n" + text);
}
