// LoginReconciliation: the rows read the user data by key; a value that does not read as a
// decimal int counts as 0.
#include "backend/LoginReconciliation.h"

#include <algorithm>

#include "backend/BackendPlayerData.h"
#include "core/Game.h"

namespace {

using Server = LoginReconciliation::Server;
using Device = LoginReconciliation::Device;
using Outcome = LoginReconciliation::Outcome;

// Works out what a login should change, from the server's answer and the device's state. reconcile
// passes one fresh Outcome through the rows of rules(), and each row's function fills its own
// fields; nothing is sent or stored here, so acting on the Outcome is left to the caller. This
// helper gives null both when there is no user data and when the key is missing. The two avatar
// rows test choseAvatar in opposite ways, so exactly one of them decides the avatar.
const backend::UserDataRecord* stored(const Server& server, const char* key) {
  if (!server.userData) return nullptr;
  auto it = server.userData->find(key);
  return it == server.userData->end() ? nullptr : &it->second;
}

// An avatar chosen in this run counts, unless the account came with its own.
bool choseAvatar(const Device& device) { return !device.transferred && device.chosenAvatar != -1; }

void coins(const Server& server, const Device&, Outcome& out) {
  if (!server.userVirtualCurrency) return;
  auto it = server.userVirtualCurrency->find(Game::CURRENCY_COINS);
  // Currency data without a coins entry means a balance of 0, while no currency data at all
  // returned above and left out.coins untouched.
  out.coins = it == server.userVirtualCurrency->end() ? 0 : it->second;
}

void name(const Server& server, const Device& device, Outcome& out) {
  if (server.accountInfo && !server.accountInfo->titleInfo.displayName.empty())
    out.name = server.accountInfo->titleInfo.displayName;
  // Must come after the assignment above, because it reads out.name. A server name "Ann" gives no
  // send; no server name and an empty shown name gives a send; no server name but a shown "Bob"
  // gives none.
  out.sendName = !out.name && device.shownName.empty();
}

void wins(const Server& server, const Device&, Outcome& out) {
  // Set first, so that a missing list and a list without "Score" both end as 0.
  out.wins = 0;
  if (!server.playerStatistics) return;
  for (const auto& s : *server.playerStatistics)
    if (s.statisticName == Game::STATS_SCORE) {
      out.wins = s.value;
      return;
    }
}

void achievements(const Server& server, const Device&, Outcome& out) {
  const auto* doc = stored(server, Game::PLAYERDATA_ACHIEVEMENTS);
  // A missing document and an empty one both leave out.achievements as it was, so the caller sees
  // one case for both.
  if (doc && !doc->value.empty()) out.achievements = doc->value;
}

void adsRemoved(const Server& server, const Device&, Outcome& out) {
  // Only the entry's presence counts: one that holds "false" or even an empty value still prevents
  // the write.
  out.writeAdsRemoved = stored(server, Game::PLAYERDATA_ADSREMOVED) == nullptr;
}

void chosenAvatar(const Server&, const Device& device, Outcome& out) {
  if (!choseAvatar(device)) return;
  // choseAvatar has already ruled out -1, so the clamp matters only for other negative values: -2
  // becomes 0.
  out.avatar = std::max(device.chosenAvatar, 0);
  out.writeAvatar = true;
}

void storedAvatar(const Server& server, const Device& device, Outcome& out) {
  // A transferred account comes through here even when an avatar was chosen in this run, so its
  // stored avatar wins over that choice.
  if (choseAvatar(device)) return;
  if (const auto* avatar = stored(server, Game::PLAYERDATA_GUESTAVATARID)) {
    // "7" gives 7, while "-4" and "abc" give 0. As writeAvatar is false, the corrected 0 is not
    // sent back and the server keeps its text.
    out.avatar = std::max(BackendPlayerData::ParseInt(avatar->value), 0);
    out.writeAvatar = false;
  } else {
    out.avatar = 0;
    out.writeAvatar = true;
  }
}

void xp(const Server& server, const Device& device, Outcome& out) {
  const auto* value = stored(server, Game::PLAYERDATA_PLAYERXP);
  out.serverXp = value ? std::max(BackendPlayerData::ParseInt(value->value), 0) : 0;
  // With 120 on the server and 30 pending, serverXp is 120 and xp is 150. The two stay separate so
  // that the confirmed part can still be told from the total; the clamp applies to the server's
  // part alone.
  out.xp = out.serverXp + device.pendingXp;
}

void gameVersion(const Server& server, const Device&, Outcome& out) {
  if (!server.titleData) return;
  auto it = server.titleData->find(LoginReconciliation::TITLEDATA_GAMEVERSION);
  // A missing entry leaves out.gameVersion untouched, but one that does not read as an int sets it
  // to 0.
  if (it != server.titleData->end()) out.gameVersion = BackendPlayerData::ParseInt(it->second);
}

void transferredAccount(const Server&, const Device& device, Outcome& out) { out.adoptAccount = device.transferred; }

}  // namespace

const std::vector<LoginReconciliation::Rule>& LoginReconciliation::rules() {
  // Built once, on the first call. No row reads a field that another row sets, so their order does
  // not affect the result; a new row that does would have to stand after the one it depends on.
  static const std::vector<Rule> table = {
      {"coins", "the server's balance replaces this device's; an answer without currency makes no balance", coins},
      {"name", "the server's display name, when not empty, becomes the profile's; a name still empty sends this device's",
       name},
      {"wins", "the server's \"Score\", counted from verified games; 0 when it has none", wins},
      {"achievements", "the server's document is loaded; without one (or an empty one) a fresh one is made",
       achievements},
      {"adsRemoved", "the server's entry stays; a missing one is written as \"false\"", adsRemoved},
      {"avatar chosen", "an avatar chosen in this run wins over the stored one and is written", chosenAvatar},
      {"avatar stored",
       "with none chosen, the stored avatar is taken (0 when negative or unreadable); with none stored, 0 is written",
       storedAvatar},
      {"xp", "the server's XP (0 without), with this device's games still waiting for the server on top", xp},
      {"game version", "the title data's multiplayer game version, when it has one, replaces the one known",
       gameVersion},
      {"transferred account", "an account brought with a transfer code brings its name and avatar to this device",
       transferredAccount},
  };
  return table;
}

// The match is exact and the first row wins, so item names should stay unique. The pointer leads
// into the static table and stays valid after the call; an unknown item gives null.
const LoginReconciliation::Rule* LoginReconciliation::find(std::string_view item) {
  for (const auto& r : rules())
    if (item == r.item) return &r;
  return nullptr;
}

LoginReconciliation::Outcome LoginReconciliation::reconcile(const Server& server, const Device& device) {
  // Starts from a new Outcome each time, because several rows leave their fields alone when the
  // server sent nothing, and a reused one would carry values over from an earlier login.
  Outcome out;
  for (const auto& r : rules()) r.decide(server, device, out);
  return out;
}
