// Backend set-up of the game scene. Which transport carries the requests is the app's choice;
// the backend manager only sees a client.
#include "app/BackendSetup.h"

#include <memory>

#include "backend/BackendManager.h"
#include "backend/client/EmbeddedTransport.h"
#ifdef __EMSCRIPTEN__
#include "backend/client/FetchTransport.h"
#else
#include "backend/client/HttpTransport.h"
#endif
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
    manager->setDealStore(o.dataDir + "/game-deals.json");
  }
  manager->setAchievements(&achievements);
  manager->setGameData(std::move(gameData));
  PlayerProfile::InstallServices(manager, manager->lifeToken());
  return *manager;
}

void addBackendState(AppHooks& hooks) {
  hooks.state.addSection("coins", [] { return PlayerProfile::totalCoins(); });
  hooks.state.addSection("xp", [] { return PlayerProfile::playerXP(); });
  // Verified games: deals held, games waiting for the server, and its last replayed result.
  hooks.state.addSection("verified", [] {
    nlohmann::json out = nlohmann::json::object();
    auto* m = BackendManager::instance();
    nlohmann::json held = nlohmann::json::object();
    for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard})
      held[toString(d)] = m ? m->HeldDeals(d) : 0;
    out["heldDeals"] = held;
    out["pendingGames"] = m ? m->PendingGames() : 0;
    out["pendingXP"] = m ? m->PendingXP() : 0;
    const auto last = m ? m->LastVerified() : std::nullopt;
    if (last)
      out["last"] = {{"score", last->score},           {"won", last->won},
                     {"matches", last->matches},       {"mismatches", last->mismatches},
                     {"wastedFlips", last->wastedFlips}, {"xp", last->xp},
                     {"practice", last->practice}};
    else out["last"] = nullptr;
    return out;
  });
}

}  // namespace app
