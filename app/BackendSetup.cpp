// Backend set-up of the game scene. Which transport carries the requests is the app's choice;
// the backend manager only sees a client.
#include "app/BackendSetup.h"

#include <map>
#include <memory>
#include <optional>

#include "backend/BackendManager.h"
#include "backend/client/EmbeddedTransport.h"
#ifdef __EMSCRIPTEN__
#include "backend/client/FetchTransport.h"
#else
#include "backend/client/HttpTransport.h"
#endif
#include "core/StateValue.h"
#include "player/Achievement.h"
#include "player/AchievementsHandler.h"
#include "player/PlayerProfile.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"

namespace app {
namespace {

BackendOptions& options() {
  static BackendOptions value;  // written once by main before the first scene loads
  return value;
}

std::unique_ptr<backend::Transport> makeTransport(const BackendOptions& o) {
  if (o.backend == "embedded") {
    backend::EmbeddedTransport::Options e;
    e.dataDir = o.dataDir;
    e.settings.titleId = o.titleID;
    return std::make_unique<backend::EmbeddedTransport>(e);
  }
#ifdef __EMSCRIPTEN__
  backend::FetchTransport::Options f;  // the browser checks certificates itself
  f.baseUrl = o.backend;
  return std::make_unique<backend::FetchTransport>(f);
#else
  backend::HttpTransport::Options h;
  h.baseUrl = o.backend;
  h.caCertPath = o.caFile;
  return std::make_unique<backend::HttpTransport>(h);
#endif
}

}  // namespace

void setBackendOptions(BackendOptions o) { options() = std::move(o); }

BackendManager& addBackend(rt::SceneObject& parent, GameData gameData) {
  auto& achievementsObject = parent.createChild("AchievementsHandler");
  auto& achievements = achievementsObject.addComponent<AchievementsHandler>();
  achievements.achievements = DefaultAchievements();

  // The manager outlives the scene (it claims the instance when it awakes); its achievements
  // keeper is this scene's.
  BackendManager* manager = BackendManager::instance();
  if (!manager) {
    manager = &parent.createChild("BackendManager").addComponent<BackendManager>();
    const auto& o = options();
    manager->setTitleID(o.titleID);
    manager->setProfileURL(o.profileURL);
    // Writes the server has not confirmed wait in the data directory until it answers again.
    manager->setClient(std::make_unique<backend::BackendClient>(makeTransport(o), rt::Runtime::current().dispatcher(),
                                                                o.dataDir + "/backend-outbox.json"));
    // Signed deals kept for the next runs: offline games still count.
    manager->games().setDealStore(o.dataDir + "/game-deals.json");
  }
  manager->setAchievements(&achievements);
  manager->playerData().setGameData(std::move(gameData));
  PlayerProfile::InstallServices(manager, manager->lifeToken());
  return *manager;
}

namespace {

using CoinsState = state::Value<"coins", int>;
using XPState = state::Value<"xp", int>;

// Verified games: deals held per board, games waiting for the server, and its last replayed result.
struct VerifiedState {
  static constexpr const char* kName = "verified";
  std::map<std::string, int> heldDeals;
  int pendingGames = 0, pendingXP = 0;
  std::optional<backend::GameResultRecord> last;
};

void to_json(nlohmann::json& out, const VerifiedState& v) {
  out = {{"heldDeals", v.heldDeals}, {"pendingGames", v.pendingGames}, {"pendingXP", v.pendingXP}};
  if (const auto& last = v.last)
    out["last"] = {{"score", last->score},           {"won", last->won},
                   {"matches", last->matches},       {"mismatches", last->mismatches},
                   {"wastedFlips", last->wastedFlips}, {"xp", last->xp},
                   {"practice", last->practice}};
  else out["last"] = nullptr;
}

}  // namespace

void addBackendState(AppHooks& hooks) {
  auto& kept = hooks.appSections;
  kept.push_back(hooks.state.provide([] { return CoinsState{PlayerProfile::totalCoins()}; }));
  kept.push_back(hooks.state.provide([] { return XPState{PlayerProfile::playerXP()}; }));
  kept.push_back(hooks.state.provide([] {
    VerifiedState v;
    auto* m = BackendManager::instance();
    for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard})
      v.heldDeals[toString(d)] = m ? m->games().HeldDeals(d) : 0;
    if (m) {
      v.pendingGames = m->games().PendingGames();
      v.pendingXP = m->games().PendingXP();
      v.last = m->games().LastVerified();
    }
    return v;
  }));
}

}  // namespace app
