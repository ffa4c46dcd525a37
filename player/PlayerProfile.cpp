// PlayerProfile: connectivity is asked afresh on every call; nothing about it is cached.
#include "player/PlayerProfile.h"

#include <algorithm>
#include <limits>

#include "core/Game.h"
#include "player/AchievementsHandler.h"
#include "player/PlayerPreference.h"
#include "runtime/Format.h"
#include "runtime/Log.h"

namespace {
bool connected() { return Game::isConnectedToInternet(); }

// Logs the profile's creation once, on its first use.
void touch() {
  static const bool created = [] {
    rt::Log::info("PlayerProfile created");
    return true;
  }();
  (void)created;
}

// The sum is formed in long long so that neither the addition nor the negation of amount can
// overflow an int. 300 minus 500 gives 0, and a sum above the largest int stops there.
int clampedSum(int base, int amount, bool add) {
  long long v = static_cast<long long>(base) + (add ? amount : -static_cast<long long>(amount));
  return static_cast<int>(std::clamp<long long>(v, 0, std::numeric_limits<int>::max()));
}
}  // namespace

std::string PlayerProfile::playerName() {
  touch();
  return connected() ? playerName_ : PlayerPreference::playerName();
}

// Only one of the two stores changes: a name set while connected leaves the stored preference as
// it was. The event is raised either way.
void PlayerProfile::playerName(const std::string& value) {
  touch();
  if (connected()) {
    playerName_ = value;
  } else {
    PlayerPreference::playerName(value);
  }
  onPlayerNameUpdatedEvent.raise(value);
}

// Until XP has been assigned in this run, xp_ is just its initial 0, so the preference answers
// even while connected.
int PlayerProfile::playerXP() {
  touch();
  return connected() && xpSet_ ? xp_ : PlayerPreference::playerXP();
}

// Memory and preference both take the clamped value before the event is raised, so a listener
// calling playerXP() gets the new XP in either mode.
void PlayerProfile::playerXP(int value) {
  touch();
  xp_ = std::max(value, 0);
  xpSet_ = true;
  rt::Log::info("Player XP Modified : " + rt::str(xp_));
  // Only kept here: the server counts XP from the games it verifies and answers its total.
  PlayerPreference::playerXP(xp_);
  onPlayerXPModifiedEvent.raise(xp_);
}

int PlayerProfile::totalCoins() {
  touch();
  if (connected() && currency_) return currency_->totalCoins();
  return PlayerPreference::coins();
}

// The new balance is in place before the preference is written, so listeners of the preference's
// event already read it through totalCoins().
void PlayerProfile::InitCurrency(int initialCoins) {
  touch();
  currency_ = std::make_unique<Currency>(initialCoins);
  PlayerPreference::coins(initialCoins);
}

// The arithmetic is widened, then cut to the int range; the playerXP setter applies the lower
// bound of 0. With 30 XP, a decrease of 50 gives -20, which is stored as 0.
void PlayerProfile::UpdatePlayerXP(int amount, bool increase) {
  const long long next = static_cast<long long>(playerXP()) + (increase ? amount : -static_cast<long long>(amount));
  playerXP(static_cast<int>(std::clamp<long long>(next, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max())));
  // Achievements advance by the raw amount and just for increases, so losing XP never takes
  // progress back.
  if (!increase) return;
  auto* s = Services();
  auto* achievements = s ? s->ProfileAchievements() : nullptr;
  if (!achievements) return;
  for (const char* id : {"score2000xp", "score5000xp", "score10000xp"})
    achievements->IncrementAchievement(id, amount);
}

void PlayerProfile::AddCoins(int amount, const std::string& reason) { changeCoins(amount, true, reason); }
void PlayerProfile::SubtractCoins(int amount) { changeCoins(amount, false); }

// The early return keeps the two paths apart: Currency makes its own copy into the preference, so
// falling through would apply the amount twice.
void PlayerProfile::changeCoins(int amount, bool add, const std::string& reason) {
  touch();
  if (connected() && currency_) {
    add ? currency_->AddCoins(amount, reason) : currency_->SubtractCoins(amount);
    return;
  }
  // The stored balance stays at 0 or more, as the connected balance does.
  PlayerPreference::coins(clampedSum(PlayerPreference::coins(), amount, add));
  // Offline, the jingle plays for subtractions as well as additions, provided the services are
  // alive.
  if (auto* s = Services()) s->PlayCoinJingle();
}

void PlayerProfile::GetProfileImage(const std::string& accountID, int avatarIndex,
                                    PlayerProfileServices::ImageCallback callback) {
  // Without live services the request is dropped and the callback never runs.
  if (auto* s = Services()) s->GetProfileImage(accountID, avatarIndex, std::move(callback));
}

void PlayerProfile::GetLocalPlayerProfileImage(PlayerProfileServices::ImageCallback callback) {
  if (!connected()) return;
  if (auto* s = Services()) s->GetLocalPlayerProfileImage(std::move(callback));
}

// Works without services too, with -1 as avatar index, an empty URL and 0 wins. Name and coins
// follow the connectivity rule of their own getters.
PlayerProfileCC PlayerProfile::GetProfileCC() {
  auto* s = Services();
  return PlayerProfileCC(playerName(), accountID_, s ? s->ProfileAvatarIndex() : -1,
                         s ? s->ProfileAvatarURL() : std::string(), totalCoins(),
                         s ? s->ProfileWinCount() : 0);
}

std::string PlayerProfile::GetProfileCCJSON() { return JSONHelper::SerializeJSON(GetProfileCC()); }

std::optional<PlayerProfileCC> PlayerProfile::ParseProfileCCJSON(const std::string& json) {
  if (json.empty()) {
    rt::Log::error("ParseProfileCCJSON parsing error : json is IsNullOrEmpty");
    return std::nullopt;
  }
  // Text that is not a JSON object, or has a member of the wrong type, gives an empty optional;
  // missing members keep their defaults.
  auto parsed = JSONHelper::DeSerializeJSON<PlayerProfileCC>(json);
  if (!parsed) rt::Log::error("ParseProfileCCJSON parsing error : " + json);
  return parsed;
}

void PlayerProfile::InstallServices(PlayerProfileServices* services, std::weak_ptr<const void> life) {
  services_ = services;
  servicesLife_ = std::move(life);
}

// The raw pointer is handed out only while the life token exists. Before any installation the
// token is empty and counts as expired, so the answer is null then too.
PlayerProfileServices* PlayerProfile::Services() {
  return servicesLife_.expired() ? nullptr : services_;
}

// Clearing xpSet_ matters as much as clearing xp_: it sends the next playerXP() back to the
// preference, which this method leaves alone.
void PlayerProfile::Reset() {
  currency_.reset();
  accountID_.clear();
  playerName_ = "Player";
  xp_ = 0;
  xpSet_ = false;
}
