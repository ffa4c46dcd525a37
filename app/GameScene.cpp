// The game scene set-up.
//
// Layout (UI units of the 540 x 960 reference, y up): the game-play screen's heads-up display
// takes the top 180 units, the 5 x 4 board sits about the centre (cells 104 x 142, cards
// 95 x 133), and the bottom 180 units hold the game-play controls over the banner strip. The
// pool holder is an inactive object, so pooled views are neither drawn nor hit.
//
// The panels (screens, windows, dialog) come from ui/panels; the board sits on the game-play
// screen. Three pieces here are temporary and go when their owners land: GameHud (replaced by
// the game scene controller's heads-up display; until then it feeds the game-play screen's
// labels), PanelsStandIn (replaced by the game scene controller: it only shows the game-play
// screen). The backend manager, with a temporary start-up login, comes from app/BackendSetup.
#include "app/GameScene.h"

#include "app/BackendSetup.h"

#include <algorithm>

#include "cardgame/CardAssetsReference.h"
#include "cardgame/CardTemplate.h"
#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "cardgame/SessionHooks.h"
#include "cardgame/UICard.h"
#include "core/ExtensionUtils.h"
#include "core/GameData.h"
#include "player/PlayerPreference.h"
#include "runtime/Audio.h"
#include "runtime/Camera.h"
#include "runtime/Format.h"
#include "runtime/Image.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "runtime/UIScaler.h"
#include "services/SoundManager.h"
#include "ui/UIController.h"
#include "ui/UIControllerState.h"
#include "ui/panels/GameScenePanels.h"

namespace app {
namespace {

constexpr rt::Color kFelt{0.05f, 0.30f, 0.22f, 1};

// TEMPORARY heads-up display until the game scene controller draws its own: timer label and
// bar, score and status line, fed by the session's events.
class GameHud : public rt::Component {
 public:
  rt::Handle<rt::TextLabel> timerLabel, scoreLabel, statusLabel, nameLabel, standingLabel;
  rt::Handle<rt::Image> timerBar;

  float timer = 0, score = 0;
  std::string status;

  void onEnable() override {
    subs_.clear();
    subs_.push_back(GameManager::onTimerTickEvent.add([this](float total, float left) { onTick(total, left); }));
    subs_.push_back(GameManager::onScoreUpdateEvent.add([this](float s) { onScore(s); }));
    subs_.push_back(GameManager::onStatusUpdateEvent.add([this](const std::string& s) { onStatus(s); }));
  }
  void onDisable() override { subs_.clear(); }

  void showFullTimer(float total) { onTick(total, total); }

 private:
  void onTick(float total, float left) {
    timer = left;
    if (auto* l = timerLabel.get()) l->setText(rt::str(static_cast<int>(left)));
    if (auto* b = timerBar.get()) b->setFillAmount(total > 0 ? left / total : 0);
  }
  void onScore(float s) {
    score = s;
    if (auto* l = scoreLabel.get()) l->setText("Score " + rt::str(static_cast<int>(s)));
  }
  void onStatus(const std::string& s) {
    status = s;
    if (auto* l = statusLabel.get()) l->setText(s);
  }
  std::vector<rt::Subscription> subs_;
};

// TEMPORARY scene controller until the game scene flow lands: hides every panel, then shows
// the game-play screen.
class PanelsStandIn : public UIController {
 public:
  void InitApp() override {
    UIController::InitApp();
    ShowScreen(UIScreens::GamePlayScreen);
  }
};

// TEMPORARY boot scene until the real one lands: goes straight on to the game scene.
class BootStandIn : public rt::Component {
 public:
  void start() override { runtime().scenes().loadScene(kGameSceneIndex); }
};


GameHud& buildHud(rt::SceneObject& canvas, const GamePlayScreenPanel& screen) {
  auto& view = canvas.createChild("HUD").addComponent<GameHud>();
  view.timerLabel = screen.turnTimer;
  view.scoreLabel = screen.ScoreText;
  view.statusLabel = screen.statusText;
  view.timerBar = screen.timerFillImage;
  view.nameLabel = screen.localPlayerNameLabel;
  view.standingLabel = screen.localPlayerStatsLabel;
  return view;
}

void buildSound(rt::Scene& scene) {
  auto& object = scene.createObject("SoundManager");
  rt::Runtime& runtime = scene.runtime();
  rt::AudioBackend* backend = runtime.hasAudio() ? &runtime.audio() : nullptr;
  auto& music = object.addComponent<rt::AudioSource>(backend);
  music.setLoop(true);
  auto& sfx = object.addComponent<rt::AudioSource>(backend);
  auto& sound = object.addComponent<SoundManager>();
  sound.musicSource = &music;
  sound.sfxSource = &sfx;
  sound.musicVolume = 0.5f;
  sound.sfxVolume = 1.0f;
  if (backend) sound.bgMusicClip = rt::AudioClip::load(*backend, "Music/BGMusic");
}

GameData gameData() {
  GameData data;
  for (int i = 0; i < 8; ++i) data.avatars.push_back("art/avatar_" + std::to_string(i) + ".svg");
  data.appleAppID = "6444000000";
  data.macAppID = "6444000001";
  return data;
}

MemoryCardGame* board() {
  auto* session = GameManager::instance();
  return session ? session->memoryCardGame.get() : nullptr;
}

// Grid cell of a view on the board, or -1.
int cellOf(const MemoryCardGame& b, const UICard& view) {
  const auto& cells = b.gridCells();
  auto it = std::find(cells.begin(), cells.end(), view.rect().anchoredPosition());
  return it == cells.end() ? -1 : static_cast<int>(it - cells.begin());
}

GameHud* hud(rt::Runtime& runtime) {
  auto* o = runtime.findActive("HUD");
  return o ? o->getComponent<GameHud>() : nullptr;
}

}  // namespace

void buildGameScene(rt::Scene& scene, const GameSceneConfig& config) {
  // Preferences first: their first-launch set-up must precede every start step that reads them.
  scene.createObject("PlayerPreference").addComponent<PlayerPreference>();
  buildSound(scene);

  auto& canvas = scene.createObject("Canvas");
  canvas.addComponent<rt::UIScaler>(config.referenceResolution, 0.5f);
  auto& camera = canvas.addComponent<rt::Camera>(true);
  canvas.addComponent<rt::Image>("", kFelt).setRaycastTarget(false);

  GameScenePanels panels = buildGameScenePanels(canvas);
  auto& grid = panels.gamePlay.boardArea->createChild("GameGrid");
  grid.rect().setSizeDelta({config.gridSize.x * static_cast<float>(config.cellWidth),
                            config.gridSize.y * static_cast<float>(config.cellHeight)});
  auto& pool = canvas.createChild("CardsPool");
  pool.setActive(false);

  auto& hudView = buildHud(canvas, panels.gamePlay);
  hudView.showFullTimer(static_cast<float>(config.gameTimer));

  auto& game = canvas.createChild("GameManager");
  auto& memory = game.addComponent<MemoryCardGame>();
  memory.cardAssetsReference = CardAssetsReference::fromArtFolder();
  memory.uiCardTemplate = CardTemplate::make();
  memory.uiCamera = &camera;
  memory.canvasRoot = &canvas.rect();
  memory.cardsPool = &pool.rect();
  memory.gameGrid = &grid.rect();
  memory.gridSize = config.gridSize;
  memory.cellWidth = config.cellWidth;
  memory.cellHeight = config.cellHeight;
  memory.cardLocalScale = config.cardLocalScale;
  memory.fourThreeHeight = config.fourThreeHeight;
  memory.sixteenNineHeight = config.sixteenNineHeight;
  memory.eighteenNineHeight = config.eighteenNineHeight;
  memory.sixteenNineLandscape = config.sixteenNineLandscape;
  memory.dealSeed = config.dealSeed;

  auto& session = game.addComponent<GameManager>();
  session.memoryCardGame = &memory;
  session.gameTimer = config.gameTimer;
  session.setGameData(gameData());

  addBackend(game);

  auto& controllerObject = canvas.createChild("UIController");
  controllerObject.setActive(false);
  panels.registerWith(controllerObject.addComponent<PanelsStandIn>());
  controllerObject.setActive(true);
}

void registerGameScene(rt::Runtime& runtime, AppHooks& hooks, GameSceneConfig config) {
  if (hooks.seed) {
    ExtensionUtils::SeedRandomSource(*hooks.seed);
    config.dealSeed = *hooks.seed;
  }
  runtime.scenes().registerScene(kGameSceneIndex, "GameScene",
                                 [config](rt::Scene& scene) { buildGameScene(scene, config); });
  runtime.scenes().registerScene(0, "Boot", [](rt::Scene& scene) {
    scene.createObject("Boot").addComponent<BootStandIn>();
  });

  addBackendState(hooks);
  rt::Runtime* rt = &runtime;
  hooks.state.addSection("cards", [] {
    auto list = nlohmann::json::array();
    auto* b = board();
    if (!b) return list;
    for (const auto& handle : b->uiGameCards()) {
      auto* view = handle.get();
      if (!view) continue;
      list.push_back({{"cell", cellOf(*b, *view)}, {"name", view->sceneObject().name()}, {"faceDown", view->cardFoldedDown()}});
    }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& c) { return a["cell"] < c["cell"]; });
    return list;
  });
  hooks.state.addSection("hud", [rt] {
    auto* h = hud(*rt);
    if (!h) return nlohmann::json::object();
    auto text = [](const rt::Handle<rt::TextLabel>& l) { return l ? l->text() : std::string(); };
    return nlohmann::json{{"timer", h->timer}, {"score", h->score}, {"status", h->status},
                          {"name", text(h->nameLabel)}, {"standing", text(h->standingLabel)}};
  });
  hooks.state.addSection("prefs", [rt] {
    if (!rt::Runtime::currentOrNull()) return nlohmann::json::object();
    return nlohmann::json{
        {PlayerPreference::KEY_PLAYERNAME, PlayerPreference::playerName()},
        {PlayerPreference::KEY_AVATARINDEX, PlayerPreference::avatarIndex()},
        {PlayerPreference::KEY_COINS, PlayerPreference::coins()},
        {PlayerPreference::KEY_PLAYERXP, PlayerPreference::playerXP()},
        {PlayerPreference::KEY_LAUNCHCOUNT, PlayerPreference::launchCount()},
        {PlayerPreference::KEY_DIDRATE, PlayerPreference::didRate()},
        {PlayerPreference::KEY_DIDSHOWTUTORIAL, PlayerPreference::didShowTutorial()},
        {PlayerPreference::KEY_VIBRATION, PlayerPreference::vibrationEnabled()},
        {PlayerPreference::KEY_SFX, PlayerPreference::isSFXEnabled()},
        {PlayerPreference::KEY_MUSIC, PlayerPreference::isMusicEnabled()},
        {PlayerPreference::KEY_LOGGEDIN, PlayerPreference::isLoggedIn()},
        {PlayerPreference::KEY_LOGINTYPE, toString(PlayerPreference::loginType())},
    };
  });
  for (auto& [name, section] : uiStateSections([rt]() -> UIController* {
         auto* o = rt->findActive("UIController");
         return o ? o->getComponent<UIController>() : nullptr;
       }))
    hooks.state.addSection(name, std::move(section));
  hooks.tapCell = [rt](int cell, std::string& why) {
    auto* b = board();
    if (b) {
      for (const auto& handle : b->uiGameCards()) {
        auto* view = handle.get();
        if (!view || cellOf(*b, *view) != cell || !view->sceneObject().activeInHierarchy()) continue;
        const rt::Vec2 c = view->rect().screenCenter();
        rt->input().tapAt(c.x, c.y);
        return true;
      }
    }
    why = "no card at cell " + std::to_string(cell);
    return false;
  };
}

}  // namespace app
