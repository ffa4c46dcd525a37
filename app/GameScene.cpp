// The game scene set-up.
//
// Layout (UI units of the 540 x 960 reference, y up): the heads-up display takes the top 170
// units, the 5 x 4 board sits about the centre (cells 104 x 142, cards 95 x 133), and the
// bottom 150 units stay free for the game-play controls. The pool holder is an inactive object,
// so pooled views are neither drawn nor hit.
//
// Two pieces here are temporary and go when their owners land: GameHud (replaced by the game
// scene controller's heads-up display) and BackendSetupStandIn (replaced by the backend
// manager, which raises the set-up-complete event itself).
#include "app/GameScene.h"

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

namespace app {
namespace {

constexpr rt::Color kFelt{0.05f, 0.30f, 0.22f, 1};
constexpr rt::Color kBand{0.03f, 0.18f, 0.14f, 0.85f};
constexpr rt::Color kInk{0.97f, 0.96f, 0.90f, 1};
constexpr rt::Color kGold{0.98f, 0.78f, 0.25f, 1};

// TEMPORARY heads-up display until the game scene controller draws its own: timer label and
// bar, score and status line, fed by the session's events.
class GameHud : public rt::Component {
 public:
  rt::Handle<rt::TextLabel> timerLabel, scoreLabel, statusLabel;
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

// TEMPORARY boot scene until the real one lands: goes straight on to the game scene.
class BootStandIn : public rt::Component {
 public:
  void start() override { runtime().scenes().loadScene(kGameSceneIndex); }
};

// TEMPORARY stand-in for the backend manager: raises the set-up-complete event once, with
// false (as the manager does when it runs offline), right after start.
class BackendSetupStandIn : public rt::Component {
 public:
  void start() override {
    invoke(0.0f, [] { SessionHooks::onBackendSetupCompleteEvent.raise(false); });
  }
};

rt::SceneObject& place(rt::SceneObject& parent, const std::string& name, rt::Vec2 anchor, rt::Vec2 pos, rt::Vec2 size) {
  auto& o = parent.createChild(name);
  o.rect().setAnchors(anchor, anchor);
  o.rect().setAnchoredPosition(pos);
  o.rect().setSizeDelta(size);
  return o;
}

rt::TextLabel& label(rt::SceneObject& parent, const std::string& name, rt::Vec2 anchor, rt::Vec2 pos, rt::Vec2 size,
                     float fontSize, rt::Color color) {
  auto& text = place(parent, name, anchor, pos, size).addComponent<rt::TextLabel>("", fontSize);
  text.setColor(color);
  text.setWrap(false);
  return text;
}

GameHud& buildHud(rt::SceneObject& canvas) {
  const rt::Vec2 top{0.5f, 1};
  auto& hud = place(canvas, "HUD", top, {0, -85}, {540, 170});
  auto& band = hud.addComponent<rt::Image>("", kBand);
  band.setRaycastTarget(false);
  auto& view = hud.addComponent<GameHud>();

  auto& score = label(hud, "ScoreLabel", {0, 1}, {130, -45}, {220, 50}, 34, kInk);
  score.setBold(true);
  score.setAlignment(rt::TextAlign::Left);
  auto& timer = label(hud, "TimerLabel", {1, 1}, {-90, -45}, {140, 50}, 38, kGold);
  timer.setBold(true);
  timer.setAlignment(rt::TextAlign::Right);

  auto& barBack = place(hud, "TimerBarBackground", top, {0, -95}, {490, 22}).addComponent<rt::Image>("art/timer_bar_bg.svg");
  barBack.setRaycastTarget(false);
  auto& bar = place(hud, "TimerBar", top, {0, -95}, {490, 22}).addComponent<rt::Image>("art/timer_bar_fill.svg");
  bar.setRaycastTarget(false);
  bar.setFillMethod(rt::FillMethod::Horizontal);
  bar.setFillOrigin(rt::FillOrigin::Left);

  auto& status = label(hud, "StatusLabel", top, {0, -140}, {520, 44}, 30, kInk);

  view.timerLabel = &timer;
  view.scoreLabel = &score;
  view.statusLabel = &status;
  view.timerBar = &bar;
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

  auto& grid = canvas.createChild("GameGrid");
  grid.rect().setSizeDelta({config.gridSize.x * static_cast<float>(config.cellWidth),
                            config.gridSize.y * static_cast<float>(config.cellHeight)});
  auto& pool = canvas.createChild("CardsPool");
  pool.setActive(false);

  auto& hudView = buildHud(canvas);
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

  game.addComponent<BackendSetupStandIn>();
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
    return nlohmann::json{{"timer", h->timer}, {"score", h->score}, {"status", h->status}};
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
