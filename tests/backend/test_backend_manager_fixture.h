// The backend manager in a small game scene (preferences, dialog facade, session, scene
// controller with its labels, achievements) on a headless runtime with a controllable network,
// talking to the real service: in-process on a temporary SQLite file, or over HTTP. A thin
// transport wrapper records every request and can fail chosen operations; a peer client on the
// same file seeds other players and reads back what the manager wrote.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendManager.h"
#include "backend/client/EmbeddedTransport.h"
#include "cardgame/GameManager.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Device.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "server/ServerLog.h"
#include "tests/server/support/PlayedGame.h"
#include "tests/server/support/TestPostgres.h"
#include "ui/DialogBox.h"
#include "ui/UIGameSceneController.h"
#include "ui/panels/DialogTemplate.h"

// Puts a recorder between the manager's client and whichever transport a test picks, and gives
// tests the scene, clocks and waiting loops to drive it. A request passes from the manager through
// its client into send(), which logs it and then either answers it or hands it on. The clients,
// the manager's and the peers', share the runtime's dispatcher, so a test sees a result only while
// pumpUntil(), settle() or wait() runs it. Tests call build() first and then loginAndSettle(),
// since recorder, manager and the other scene pointers are set in build(). Peers reach the same
// data through the directory, not through the manager's service instance.
class RecordingTransport : public backend::Transport {
 public:
  explicit RecordingTransport(std::unique_ptr<backend::Transport> inner) : inner_(std::move(inner)) {}

  // Logs the request before deciding its fate, so failed attempts count too: with failNext(op, 3)
  // and a client that retries, sent() holds four requests, three answered here and one passed on.
  void send(backend::TransportRequest request, Done done) override {
    bool fail = false;
    {
      std::lock_guard lock(mutex_);
      sent_.push_back(request);
      if (failNext_[request.op] > 0) {
        --failNext_[request.op];
        fail = true;
      }
    }
    // Raised before either path can answer and lowered only after done returns, so settle() cannot
    // see zero while a reply is still being handed over.
    ++inFlight;
    if (fail) {
      backend::TransportReply reply;
      // Marked as reached with status 500, so the client sees a server that answered with an
      // error, not a lost network.
      reply.reached = true;
      reply.status = 500;
      reply.body = R"({"error":{"code":1250,"name":"InternalError","message":"Injected","details":{}}})";
      // Called outside the mutex, because done may lead to code that calls send() or sent() again,
      // and std::mutex cannot be locked twice by one thread.
      done(reply);
      --inFlight;
      return;
    }
    inner_->send(std::move(request), [this, done = std::move(done)](backend::TransportReply reply) {
      done(std::move(reply));
      --inFlight;
    });
  }
  std::string describe() const override { return "recording:" + inner_->describe(); }

  // Sets the count instead of adding to it, so passing 0 cancels failures that are still left.
  void failNext(const std::string& op, int times) {
    std::lock_guard lock(mutex_);
    failNext_[op] = times;
  }
  // Returns a copy, so callers can loop over it while new requests are being recorded.
  std::vector<backend::TransportRequest> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }
  // Bodies of the requests of `op`, parsed.
  std::vector<nlohmann::json> bodies(const std::string& op) const {
    // An empty body is read as an empty object, since parsing an empty string would throw.
    std::vector<nlohmann::json> out;
    for (const auto& r : sent())
      if (r.op == op) out.push_back(nlohmann::json::parse(r.body.empty() ? "{}" : r.body));
    return out;
  }

  std::atomic<int> inFlight{0};

 private:
  std::unique_ptr<backend::Transport> inner_;
  mutable std::mutex mutex_;
  std::vector<backend::TransportRequest> sent_;
  std::map<std::string, int> failNext_;
};

class BackendManagerFixture : public ::testing::Test {
 protected:
  static constexpr const char* kTitle = "memory-game";

  void SetUp() override {
    srv::setServerLogEnabled(false);
    dir = testsupport::makeTempDir("memory-manager-");
    runtime = std::make_unique<rt::Runtime>();
    auto d = std::make_unique<rt::FakeDevice>();
    d->uniqueId = "device-0000000000000000000000000001";
    // The plain pointer is taken before ownership moves to the runtime; online() changes the
    // device through it.
    device = d.get();
    runtime->setDevice(std::move(d));
    // The profile and the remote version are static and outlive a test, so they are reset to keep
    // one test's values out of the next.
    PlayerProfile::Reset();
    Game::remoteGameVersion = -1;
  }
  void TearDown() override {
    // Order matters: peers hold the runtime's dispatcher, so they go first. The runtime then takes
    // the scene down with the manager, its client and the transport, and only after that is the
    // directory with their data file removed.
    peers.clear();
    runtime.reset();
    PlayerProfile::Reset();
    std::filesystem::remove_all(dir);
  }

  // The embedded service on the fixture's file (each transport is one service instance).
  std::unique_ptr<backend::Transport> embedded() {
    backend::EmbeddedTransport::Options o;
    o.dataDir = dir;
    o.settings.titleId = kTitle;
    o.settings.rankRefreshMs = 0;
    // The service's clock: the real one unless the test sets serverNowMs.
    o.settings.clock = [this]() -> std::int64_t {
      if (const std::int64_t now = serverNowMs.load()) return now;
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
    o.titleData = {{BackendManager::TITLEDATA_GAMEVERSION, "7"}};
    o.statistics.push_back({"Trophies", srv::Aggregation::Max});  // one any client may write
    return std::make_unique<backend::EmbeddedTransport>(o);
  }

  // Builds the scene with the manager on `transport` (embedded when null).
  void build(std::unique_ptr<backend::Transport> transport = nullptr) {
    // The recorder pointer stays usable only as long as the client that takes ownership of the
    // transport below, so it must not be used after TearDown().
    auto rec = std::make_unique<RecordingTransport>(transport ? std::move(transport) : embedded());
    recorder = rec.get();
    // A unique_ptr captured directly would make the scene lambda impossible to copy, so it sits in
    // a shared_ptr. The lambda moves the client out, so the scene can be built with a client only
    // once per build().
    auto client = std::make_shared<std::unique_ptr<backend::BackendClient>>(
        std::make_unique<backend::BackendClient>(std::move(rec), runtime->dispatcher()));
    backend::BackendClient::RetryPolicy quick;
    // Waits of a few milliseconds let a test run through a full set of retries quickly.
    quick.backoffMs = 2;
    quick.maxBackoffMs = 8;
    (*client)->setRetryPolicy(quick);
    runtime->scenes().registerScene(1, "GameScene", [this, client](rt::Scene& scene) {
      auto& canvas = scene.createObject("Canvas");
      canvas.addComponent<PlayerPreference>();
      canvas.addComponent<DialogBox>(makeDialogTemplate());
      auto& game = canvas.createChild("Game");
      session = &game.addComponent<GameManager>();
      controller = &game.addComponent<UIGameSceneController>();
      controller->startUp().splashScreenStatusLabel = &canvas.createChild("Status").addComponent<rt::TextLabel>();
      controller->hud().localPlayerNameLabel = &canvas.createChild("Name").addComponent<rt::TextLabel>();
      session->backendSetupComplete = &BackendManager::onBackendSetupCompleteEvent;
      handler = &game.addComponent<AchievementsHandler>();
      handler->achievements = DefaultAchievements();
      auto& backendObject = scene.createObject("BackendManager");
      manager = &backendObject.addComponent<BackendManager>();
      manager->setTitleID(kTitle);
      manager->setAchievements(handler);
      manager->setClient(std::move(*client));
      controller->SetServices({session, manager, {}, {}});
      manager->link().setPresenter(rt::Handle<UIBackendPresenter>(&controller->backendPresenter()));
      PlayerProfile::InstallServices(manager, manager->lifeToken());
    });
    // The frame after loading lets the scene start before the test touches it. The setup event is
    // subscribed to afterwards, so setupResults holds only what is reported from here on.
    runtime->scenes().loadScene(1);
    runtime->step(1.0f / 60);
    setupSub = BackendManager::onBackendSetupCompleteEvent.add([this](bool ok) { setupResults.push_back(ok); });
  }

  void online(bool on) {
    device->reachability = on ? rt::NetworkReachability::ReachableViaLocalAreaNetwork
                              : rt::NetworkReachability::NotReachable;
  }

  // Runs frames until `done` holds (or 15 s of real time pass).
  template <class Pred>
  bool pumpUntil(Pred done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      runtime->dispatcher().waitForWork(std::chrono::milliseconds(20));
      runtime->step(1.0f / 60);
    }
    return true;
  }
  // Runs frames until every request, retries included, has been answered and delivered.
  void settle() {
    int quiet = 0;
    ASSERT_TRUE(pumpUntil([&] {
      auto& d = runtime->dispatcher();
      quiet = (recorder->inFlight == 0 && d.pending() == 0 && d.outstanding() == 0) ? quiet + 1 : 0;
      return quiet >= 3;
    }));
  }
  void loginAndSettle() {
    manager->Login(LoginType::Guest);
    // setupResults is never emptied here, so this wait has meaning for the first login after
    // SetUp(). The settle() after it covers requests still running when setup is reported.
    ASSERT_TRUE(pumpUntil([&] { return !setupResults.empty(); }));
    settle();
  }

  // Values of the data/update writes of `key`, in order.
  std::vector<std::string> writesOf(const std::string& key) const {
    std::vector<std::string> out;
    for (const auto& b : recorder->bodies("data/update"))
      if (b["data"].contains(key)) out.push_back(b["data"][key].get<std::string>());
    return out;
  }

  // A peer client on the same service, logged in as `customId`.
  backend::BackendClient& peer(const std::string& customId) {
    peers.push_back(std::make_unique<backend::BackendClient>(embedded(), runtime->dispatcher()));
    auto& c = *peers.back();
    c.setTitleId(kTitle);
    backend::LoginWithCustomIdRequest r;
    r.customId = customId;
    r.createAccount = true;
    bool done = false;
    c.loginWithCustomId(r, [&](const backend::LoginResult& res) { peerAccount = res.accountId; done = true; },
                        [&](const backend::BackendError& e) { ADD_FAILURE() << e.GenerateErrorReport(); done = true; });
    wait(done);
    return c;
  }
  // Drains the dispatcher without stepping the runtime, so no game frame passes while a peer
  // waits. The callbacks of the peer helpers set done on failure as well, which ends the wait at
  // once instead of after 15 s.
  void wait(bool& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      runtime->dispatcher().waitForWork(std::chrono::milliseconds(20));
      runtime->dispatcher().drain();
    }
    ASSERT_TRUE(done);
  }
  // One call gives all its keys the same permission, so mixing public and private keys takes two
  // calls.
  void peerWrite(backend::BackendClient& c, std::map<std::string, std::string> data, bool isPublic = false) {
    bool done = false;
    backend::UpdateUserDataRequest r{std::move(data), isPublic ? backend::UserDataPermission::Public
                                                               : backend::UserDataPermission::Private};
    c.updateUserData(r, [&](const auto&) { done = true; }, [&](const auto& e) { ADD_FAILURE() << e.errorMessage; done = true; });
    wait(done);
  }
  void peerStat(backend::BackendClient& c, const std::string& name, int value) {
    bool done = false;
    backend::UpdatePlayerStatisticsRequest r;
    r.statistics.push_back({name, value, std::nullopt});
    c.updatePlayerStatistics(r, [&](const auto&) { done = true; }, [&](const auto& e) { ADD_FAILURE() << e.errorMessage; done = true; });
    wait(done);
  }
  // A verified game of the peer: a signed deal, played, sent with its log.
  testsupport::PlayedGame peerGame(backend::BackendClient& c, double skill = 0.6) {
    bool done = false;
    testsupport::PlayedGame game;
    c.startGame({"Normal"}, [&](const backend::StartGameResult& r) {
      game = testsupport::playGame(r.deal.seed, Difficulty::Normal, rng, skill);
      backend::UpdatePlayerStatisticsRequest u;
      u.statistics.push_back({"HighScore", game.result.score, std::nullopt});
      u.game = nlohmann::json{{"deal", r.deal.wire}, {"log", game.log.toJson()}};
      c.updatePlayerStatistics(u, [&](const auto&) { done = true; },
                               [&](const auto& e) { ADD_FAILURE() << e.errorMessage; done = true; });
    }, [&](const auto& e) { ADD_FAILURE() << e.errorMessage; done = true; });
    wait(done);
    return game;
  }
  // A verified game of the player, on a deal the manager holds, submitted as the game does.
  testsupport::PlayedGame playVerified(double skill = 0.6) {
    auto deal = manager->games().TakeDeal(Difficulty::Normal);
    EXPECT_TRUE(deal.has_value()) << "the login fetched deals ahead";
    if (!deal) return {};
    auto game = testsupport::playGame(deal->seed, Difficulty::Normal, rng, skill);
    manager->games().SubmitGame("HighScore", game.result.score, deal->wire, game.log);
    settle();
    return game;
  }
  std::map<std::string, backend::UserDataRecord> peerRead(backend::BackendClient& c) {
    bool done = false;
    std::map<std::string, backend::UserDataRecord> out;
    c.getUserData({}, [&](const backend::GetUserDataResult& r) { out = r.data; done = true; },
                  [&](const auto& e) { ADD_FAILURE() << e.errorMessage; done = true; });
    wait(done);
    return out;
  }

  // The fixed seed repeats the same random sequence in each test, but games share it, so adding
  // one changes those played after it.
  std::mt19937_64 rng{2027};
  std::atomic<std::int64_t> serverNowMs{0};  // 0: the service reads the system clock
  std::string dir;
  std::unique_ptr<rt::Runtime> runtime;
  // These plain pointers belong to the runtime's objects and dangle after TearDown() until SetUp()
  // and build() set them again.
  rt::FakeDevice* device = nullptr;
  RecordingTransport* recorder = nullptr;
  BackendManager* manager = nullptr;
  GameManager* session = nullptr;
  UIGameSceneController* controller = nullptr;
  AchievementsHandler* handler = nullptr;
  std::vector<bool> setupResults;
  rt::Subscription setupSub;
  std::vector<std::unique_ptr<backend::BackendClient>> peers;
  std::string peerAccount;
};
