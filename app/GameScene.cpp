// The game scene set-up.
//
// Layout: the 5 x 4 board (cells 104 x 142, cards 95 x 133 of its own units) sits on the
// game-play screen, whose layout centres it between the heads-up display and the controls and
// scales it to the largest size that fits, on any screen shape; so the board's per-aspect
// offsets are 0. The pool holder is an inactive object, so pooled views are neither drawn nor
// hit.
//
// The panels (screens, windows, dialog) come from ui/panels; the board sits on the game-play
// screen. The game scene controller runs the start-up flow and the heads-up display over them;
// the backend manager comes from app/BackendSetup. The layers below talk upward only through
// the ports wired here: the board's and the session's sound, open rule, statistic and toast,
// and the backend manager's presenter (the scene controller).
#include "app/GameScene.h"

#include <memory>
#include <utility>

#include "app/BackendSetup.h"
#include "app/GameSceneState.h"
#include "app/ProgressSetup.h"
#include "app/SceneSetup.h"

#include <algorithm>

#include "backend/BackendManager.h"
#include "cardgame/CardAssetsReference.h"
#include "cardgame/CardThemes.h"
#include "cardgame/CardTemplate.h"
#include "cardgame/FinishedGame.h"
#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "cardgame/PairFeedback.h"
#include "cardgame/UICard.h"
#include "cardgame/rules/Board.h"
#include "core/ExtensionUtils.h"
#include "core/GameData.h"
#include "player/PlayerPreference.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Audio.h"
#include "runtime/Button.h"
#include "runtime/Camera.h"
#include "runtime/Device.h"
#include "runtime/Format.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/SceneObject.h"
#include "runtime/SettingsStore.h"
#include "runtime/TextLabel.h"
#include "runtime/UIScaler.h"
#include "services/AdsManager.h"
#include "services/SoundManager.h"
#include "services/ads/HouseAdNetwork.h"
#include "services/Vibrations.h"
#include "ui/BoardCover.h"
#include "ui/UIGameSummary.h"
#include "ui/ControlFeedback.h"
#include "ui/DialogBox.h"
#include "ui/UILayerStack.h"
#include "ui/FocusRing.h"
#include "ui/KeyboardFocus.h"
#include "ui/ScreenReader.h"
#include "ui/UIController.h"
#include "ui/UIGameSceneController.h"
#include "ui/panels/GameScenePanels.h"
#include "runtime/Translator.h"

namespace app {
namespace {

constexpr rt::Color kFelt{0.05f, 0.30f, 0.22f, 1};
constexpr const char* kKeptGameKey = "keptGame";
// Above every canvas, the ad overlays' included.
constexpr int kFocusSortOrder = 2000;

// The sound player that lives: the one kept from an earlier scene, else the one made here.
rt::Handle<SoundManager> buildSound(rt::Scene& scene, state::Registry* stateRecord) {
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
  sound.stateRegistry = stateRecord;
  if (backend) sound.bgMusicClip = rt::AudioClip::load(*backend, "Music/BGMusic");
  // A kept player makes this one a duplicate, which removes itself when it awakes.
  if (auto* kept = SoundManager::instance()) return kept;
  return &sound;
}

GameData gameData() {
  GameData data;
  for (int i = 0; i < 8; ++i) data.avatars.push_back("art/avatar_" + std::to_string(i) + ".svg");
  data.appleAppID = "6444000000";
  data.macAppID = "6444000001";
  return data;
}

// The board's and the session's sound cues are the moments a player also feels: a card turned,
// a match, a mismatch, a win, a loss (the switch is checked by the trigger).
void feel(Vibrations& v, AudioClips clip) {
  switch (clip) {
    case AudioClips::ButtonTap: v.TriggerSelection(); break;
    case AudioClips::Slide: v.TriggerLightImpact(); break;
    case AudioClips::WrongTap: v.TriggerWarning(); break;
    case AudioClips::LevelWin: v.TriggerSuccess(); break;
    case AudioClips::LevelLose: v.TriggerFailure(); break;
    default: break;
  }
}

SignedDeal signedDeal(const backend::GameDealRecord& d) {
  return SignedDeal{parseDifficulty(d.board).value_or(Difficulty::Normal), d.seed, d.gameId, d.daily, d.wire};
}

// The session deals from the server's signed deals and sends each finished one back with its
// log; the server's replay is what counts. Without a signed deal a game is practice.
void wireVerifiedGames(GameManager& session, rt::Handle<VerifiedGames> games) {
  rt::Handle<GameManager> handle(&session);
  session.takeDeal = [games](Difficulty board) -> std::optional<SignedDeal> {
    auto* m = games.get();
    auto deal = m ? m->TakeDeal(board) : std::nullopt;
    if (!deal) return std::nullopt;
    return signedDeal(*deal);
  };
  session.submitGame = [games](const std::string& name, int value, const FinishedGame& game) {
    auto* m = games.get();
    if (!m) return;
    if (game.practice()) {
      rt::Log::info("SubmitStats practice game, not counted : " + name + " " + rt::str(value));
      // Only a player who has a backend account learns why the game did not count.
      if (PlayerPreference::isLoggedIn()) DialogBox::ShowToastMessage(rt::tr("Practice game: not counted"), 2.0f);
      return;
    }
    m->SubmitGame(name, value, game.deal->wire, game.log);
  };
  session.requestDailyDeal = [handle, games](Difficulty board) {
    auto* m = games.get();
    if (!m) return;
    m->RequestDailyDeal(board, [handle](std::optional<backend::GameDealRecord> deal) {
      if (!deal) {
        DialogBox::ShowToastMessage(rt::tr("The daily deal needs a connection"), 2.0f);
        return;
      }
      if (auto* s = handle.get()) s->PlayDeal(signedDeal(*deal));
    });
  };
}

MemoryCardGame* board() {
  auto* session = GameManager::instance();
  return session ? session->memoryCardGame.get() : nullptr;
}

}  // namespace

void buildGameScene(rt::Scene& scene, const GameSceneConfig& config, std::function<void()> onLanguageChanged,
                    bool openSettings, state::Registry* stateRecord) {
  // Preferences first: their first-launch set-up must precede every start step that reads them.
  scene.createObject("PlayerPreference").addComponent<PlayerPreference>();
  rt::Handle<SoundManager> sound = buildSound(scene, stateRecord);

  auto& canvas = scene.createObject("Canvas");
  auto& camera = setUpCanvas(canvas, config.referenceResolution, kFelt);
  // The one stack of layers over the game: the panels under the canvas push themselves on it,
  // the dialog and the ad network are wired to it below.
  rt::Handle<UILayerStack> layers(&canvas.addComponent<UILayerStack>());

  PanelStyle style;
  style.bannerFraction = ads::kBannerHeightFraction;
  GameScenePanels panels = buildGameScenePanels(canvas, style);
  auto& grid = panels.gamePlay.boardArea->createChild("GameGrid");
  const rt::Vec2 gridSize{config.gridSize.x * static_cast<float>(config.cellWidth),
                          config.gridSize.y * static_cast<float>(config.cellHeight)};
  grid.rect().setSizeDelta(gridSize);
  // The screen's layout scales the board's room (which every grid fits in) to the space it has.
  panels.gamePlay.layout->setBoardSize(config.boardFitSize);
  auto& pool = canvas.createChild("CardsPool");
  pool.setActive(false);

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
  memory.boardFitSize = config.boardFitSize;
  // A turned grid (the Hard board in portrait) asks the layout for its own, taller room.
  memory.roomChanged = [layout = panels.gamePlay.layout](rt::Vec2 room) {
    if (auto* l = layout.get(); l && l->boardSize() != room) l->setBoardSize(room);
  };
  memory.cardLook = [] { return CardThemes::lookFor(PlayerPreference::cardTheme(), PlayerPreference::cardBack()); };
  rt::Handle<Vibrations> vibrations(&game.addComponent<Vibrations>());
  vibrations->stateRegistry = stateRecord;
  auto cue = [vibrations, sound](AudioClips clip) {
    if (auto* s = sound.get()) s->PlayOneShot(clip, 1.0f);
    if (auto* v = vibrations.get()) feel(*v, clip);
  };
  memory.playCardEffect = cue;
  auto& controlFeedback = game.addComponent<ControlFeedback>();
  controlFeedback.sound = sound;
  controlFeedback.vibrations = vibrations;

  auto& session = game.addComponent<GameManager>();
  session.memoryCardGame = &memory;
  session.gameTimer = config.gameTimer;
  session.stateRegistry = stateRecord;
  session.setGameData(gameData());
  rt::Handle<GameManager> sessionHandle(&session);
  memory.canOpenCard = [sessionHandle] { return !sessionHandle || sessionHandle->takesTaps(); };
  session.playEffect = cue;
  session.showToast = [](const std::string& message, float duration) { DialogBox::ShowToastMessage(message, duration); };
  // The game in play is kept in the settings store, which commits each frame's changes at its
  // end: a kill loses at most the frame it lands in.
  rt::Runtime* run = &scene.runtime();
  session.keepGame = [run](const std::string& kept) {
    if (kept.empty())
      run->settings().deleteKey(kKeptGameKey);
    else
      run->settings().setString(kKeptGameKey, kept);
  };
  session.keptGame = [run] { return run->settings().getString(kKeptGameKey); };
  // A judged pair's points, burst, shake and streak, drawn over the board (a cover hides them).
  auto& feedback = game.addComponent<PairFeedback>();
  feedback.layer = &panels.gamePlay.boardArea->rect();
  feedback.streakLabel = panels.gamePlay.streakLabel;
  feedback.session = sessionHandle;
  feedback.stateRegistry = stateRecord;
  feedback.reducedMotion = [run] {
    return PlayerPreference::reducedMotionOr(run->device().prefersReducedMotion().value_or(false));
  };
  rt::Handle<PairFeedback> feedbackHandle(&feedback);
  session.pairJudged = [feedbackHandle](const GameManager::CardList& pair, bool isMatch, int points, int streak) {
    if (auto* f = feedbackHandle.get()) f->OnPairJudged(pair, isMatch, points, streak);
  };
  session.backendSetupComplete = &BackendManager::onBackendSetupCompleteEvent;
  // The game's own clock (countdown, score drain, preview) waits while anything covers the board.
  rt::Handle<BoardCover> cover(&game.addComponent<BoardCover>());
  cover->board = &panels.gamePlay.boardArea->addComponent<rt::AlphaGroup>();
  cover->layers = layers;
  if (auto* box = panels.dialogBox.get()) {
    box->setLayers(layers);
    box->stateRegistry = stateRecord;
  }
  if (auto* ads = AdsManager::instance()) {
    // The ad's layer is the panel it is drawn on, when its presenter has one.
    ads::HouseAdNetwork* network = &ads->network();
    network->onShowingChanged = [layers, network](bool showing) {
      auto* stack = layers.get();
      if (!stack) return;
      const rt::SceneObject* panel = network->presenter() ? network->presenter()->fullScreenObject() : nullptr;
      stack->set(UILayerStack::Kind::FullScreenAd, panel, showing);
      if (!showing && panel) stack->pop(UILayerStack::Kind::FullScreenAd);
    };
    if (ads->showingFullScreenAd()) {
      auto* presenter = network->presenter();
      layers->push(UILayerStack::Kind::FullScreenAd, presenter ? presenter->fullScreenObject() : nullptr);
    }
  }
  scene.runtime().pauseState().setCoverQuery([cover] { return cover && cover->covered(); });

  BackendManager& backend = addBackend(game, gameData());
  rt::Handle<BackendManager> backendHandle(&backend);
  session.submitStatistic = [backendHandle](const std::string& name, int value) {
    if (auto* m = backendHandle.get()) m->SubmitStatistic(name, value);
  };
  wireVerifiedGames(session, rt::Handle<VerifiedGames>(&backend.games()));

  // The controller starts last: its InitApp hides every panel and begins the start-up flow.
  auto& controllerObject = canvas.createChild("UIController");
  controllerObject.setActive(false);
  auto& controller = controllerObject.addComponent<UIGameSceneController>();
  controller.WirePanels(panels);
  // The ads controller is the boot scene's, kept across scenes.
  const GameServices services{sessionHandle, &backend, sound, AdsManager::instance(), stateRecord};
  controller.SetServices(services);
  backend.link().setPresenter(rt::Handle<UIBackendPresenter>(&controller.backendPresenter()));
  // A game brought back from the settings store waits under the pause window.
  session.showRestored = [c = rt::Handle<UIGameSceneController>(&controller)] {
    if (c) c->menu().ShowPauseWindow();
  };
  // The loading overlay's cancel control goes back through the controller.
  rt::Handle<UIGameSceneController> backTarget(&controller);
  DialogBox::setBackHandler([backTarget] {
    if (backTarget) backTarget->HandleBack();
  });
  std::vector<std::string> avatars = session.gameData().avatars;
  addProgressUI(canvas, panels, controller, services, avatars, std::move(onLanguageChanged), openSettings);
  // The summary shown again after an ad holds the next deal's preview, as any cover does.
  if (rt::SceneObject* progress = canvas.findDescendant("ProgressUI"))
    if (auto* summary = progress->getComponent<UIGameSummary>())
      cover->alsoCovers = [shown = rt::Handle<UIGameSummary>(summary)] { return shown && shown->holds(); };
  controller.startUp().splashScreenDisplayDuration = config.splashScreenDisplayDuration;
  controller.menu().androidStoreAddress = config.androidStoreAddress;
  controller.menu().iosStoreAddress = config.iosStoreAddress;
  const float fullTime = static_cast<float>(config.gameTimer);
  controller.hud().onTimerTick(fullTime, fullTime);
  controllerObject.setActive(true);

  // The keyboard's focus ring is drawn over everything, the ads included.
  auto& keys = scene.createObject("KeyboardFocus");
  auto& keyScaler = keys.addComponent<rt::UIScaler>(kDesignResolution, 0.5f);
  keyScaler.setSortOrder(kFocusSortOrder);
  keyScaler.setMinUnitSize(kDesignUnitMinDp);
  auto& focus = keys.addComponent<KeyboardFocus>();
  focus.stateRegistry = stateRecord;
  focus.ring = &keys.createChild("FocusRing").addComponent<FocusRing>(style.focusDark, style.focusLight);
  focus.board = &memory;
  focus.layers = layers;
  auto& reader = keys.addComponent<ScreenReader>();
  reader.stateRegistry = stateRecord;
  reader.focus = &focus;
  reader.board = &memory;
  // The page's live region takes every announcement; the desktop speaks only when asked to.
#ifndef __EMSCRIPTEN__
  reader.speaking = [] { return PlayerPreference::speechEnabled(); };
#endif
}

void registerGameScene(rt::Runtime& runtime, AppHooks& hooks, GameSceneConfig config) {
  if (hooks.seed) {
    ExtensionUtils::SeedRandomSource(*hooks.seed);
    config.dealSeed = *hooks.seed;
  }
  // A language change builds the scene again (at the end of the frame) with the settings open.
  auto languageChanged = std::make_shared<bool>(false);
  rt::Runtime* rtm = &runtime;
  auto rebuild = [languageChanged, rtm] {
    *languageChanged = true;
    rtm->scenes().loadScene(kGameSceneIndex);
  };
  state::Registry* stateRecord = &hooks.state;
  runtime.scenes().registerScene(kGameSceneIndex, "GameScene",
                                 [config, languageChanged, rebuild, stateRecord](rt::Scene& scene) {
                                   buildGameScene(scene, config, rebuild, std::exchange(*languageChanged, false),
                                                  stateRecord);
                                 });
  addBackendState(hooks);
  addProgressState(hooks, runtime);
  provideGameSceneState(runtime, hooks);
  rt::Runtime* rt = &runtime;
  hooks.accessActivate = [rt](const std::string& id, std::string& why) {
    auto* o = rt->findActive("KeyboardFocus");
    auto* reader = o ? o->getComponent<ScreenReader>() : nullptr;
    if (!reader) {
      why = "no game scene";
      return false;
    }
    return reader->activate(id, why);
  };
  hooks.tapCell = [rt](int cell, std::string& why) {
    auto* b = board();
    auto* view = b ? b->cardAt(cell) : nullptr;
    if (view && view->sceneObject().activeInHierarchy()) {
      const rt::Vec2 c = view->rect().screenCenter();
      rt->input().tapAt(c.x, c.y);
      return true;
    }
    why = "no card at cell " + std::to_string(cell);
    return false;
  };
}

}  // namespace app
