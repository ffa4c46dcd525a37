// The player's progress on the heads-up display, and what a game over adds to it.
//
// The level-up is decided here from the XP before and after the award: the shared level state
// treats level 0 as "not known yet", so the first level (reached by most first games) would
// otherwise never be announced.
#include "ui/UIPlayerProgress.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "backend/BackendManager.h"
#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "core/Difficulty.h"
#include "core/Game.h"
#include "player/Currency.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/Tweener.h"
#include "services/SoundManager.h"
#include "ui/DialogBox.h"
#include "runtime/Translator.h"

namespace {

bool loggedIn(const BackendManager* backend) {
  return backend && backend->loggedInToCurrentSession() && Game::isConnectedToInternet();
}

void playCue(SoundManager* sound, AudioClips clip) {
  if (sound) sound->PlayOneShot(clip, 1.0f);
}

// Index of a board in runBest_. The cap at 2 keeps a value beyond the third board inside the
// three-element array, where it shares the last slot.
std::size_t slot(Difficulty board) { return std::min<std::size_t>(static_cast<std::size_t>(board), 2); }

}  // namespace

void UIPlayerProgress::onEnable() {
  subscriptions_.clear();
  subscriptions_.push_back(MemoryCardGame::onGameOverEvent.add([this](bool won, double t) { onGameOver(won, t); }));
  subscriptions_.push_back(PlayerProfile::onPlayerXPModifiedEvent.add([this](int) { Refresh(); }));
  subscriptions_.push_back(Currency::OnPlayerCoinsUpdatedEvent.add([this](int, int) { Refresh(); }));
  subscriptions_.push_back(PlayerPreference::OnPlayerOfflineCoinsUpdatedEvent.add([this](int, int) { Refresh(); }));
  subscriptions_.push_back(BackendManager::onBackendSetupCompleteEvent.add([this](bool) { Refresh(); }));
  subscriptions_.push_back(BackendManager::onGameVerifiedEvent.add([this](const backend::GameResultRecord&) { Refresh(); }));
}

void UIPlayerProgress::onDisable() { subscriptions_.clear(); }

void UIPlayerProgress::update() {
  // A deal on another board, or the network came or went (the level, coins and best read
  // from other stores then).
  const bool connected = Game::isConnectedToInternet();
  if (shownBoard() != board_ || connected != connectedShown_) Refresh();
  connectedShown_ = connected;
  auto* backend = services.backend.get();
  const std::size_t unsynced = backend ? backend->playerData().UnsyncedWrites() : 0;
  const bool pending = unsynced > 0;
  if (pending != pendingSync_)
    if (auto* mark = pendingSyncMark.get()) mark->setActive(pending);
  pendingSync_ = pending;
  // A game joined or left the outbox: what is pending changed.
  if (unsynced != unsynced_) {
    unsynced_ = unsynced;
    Refresh();
  }
}

Difficulty UIPlayerProgress::shownBoard() const {
  auto* session = services.session.get();
  return session ? session->difficulty() : Difficulty::Normal;
}

namespace {

// The server's best of `board` as the login and the verified games told it (0 when unknown).
int verifiedBest(BackendManager* backend, Difficulty board) {
  int stored = 0;
  if (backend)
    backend->GetPlayerStatisticValue(RulesFor(board).highScoreStatistic, [&stored](bool found, float v) {
      if (found) stored = static_cast<int>(v);
    });
  return stored;
}

}  // namespace

int UIPlayerProgress::BestScore(Difficulty board) const {
  auto* backend = services.backend.get();
  if (!loggedIn(backend)) return PlayerPreference::bestScore(board);
  const int pending = backend->games().PendingBest(board);
  return std::max({verifiedBest(backend, board), runBest_[slot(board)], pending});
}

void UIPlayerProgress::Refresh() {
  if (!rt::Runtime::currentOrNull()) return;
  Game::GetPlayerLevel(PlayerProfile::playerXP(), [this](int level, float normalizedXP, bool) {
    level_ = level;
    ring_ = std::clamp(normalizedXP, 0.0f, 1.0f);
  });
  coins_ = PlayerProfile::totalCoins();
  board_ = shownBoard();
  best_ = BestScore(board_);
  auto* backend = services.backend.get();
  pendingGames_ = backend ? backend->games().PendingGames() : 0;
  pendingXP_ = backend ? backend->games().PendingXP() : 0;
  bestPending_ = backend && backend->games().PendingBest(board_) > verifiedBest(backend, board_);
  if (auto* mark = pendingXPMark.get()) mark->setActive(pendingGames_ > 0);
  if (auto* mark = pendingBestMark.get()) mark->setActive(bestPending_);
  if (auto* l = levelLabel.get()) l->setText(rt::num(level_));
  if (auto* ring = levelRingFill.get()) ring->setFillAmount(ring_);
  if (auto* l = coinsLabel.get()) l->setText(rt::num(coins_));
  if (auto* l = bestLabel.get()) l->setText(rt::num(best_));
}

void UIPlayerProgress::onGameOver(bool won, double /*timeTaken*/) {
  auto* session = services.session.get();
  if (!session) return;
  if (session->replaying()) {  // a watched game awards nothing
    ShowResult();
    if (auto* s = summary.get()) s->Show(won, BestScore(session->difficulty()), false);
    return;
  }
  const int score = session->score();
  const Difficulty board = session->difficulty();
  const int previousBest = BestScore(board);

  int levelMin = 0, levelMax = 0;
  const int levelBefore = Game::FindMyLevel(PlayerProfile::playerXP(), levelMin, levelMax);
  if (score > 0) PlayerProfile::UpdatePlayerXP(score, true);
  const int levelAfter = Game::FindMyLevel(PlayerProfile::playerXP(), levelMin, levelMax);

  // A peeked game earns its XP but no best: the boards do not take it either.
  const rules::Game* played = session->game();
  const bool counts = !(played && played->peeks() > 0);
  if (counts) {
    runBest_[slot(board)] = std::max(runBest_[slot(board)], score);
    if (score > PlayerPreference::bestScore(board)) PlayerPreference::bestScore(board, score);
  }
  Refresh();

  if (levelAfter > levelBefore) {
    rt::Log::info("Level up " + rt::str(levelAfter));
    invoke(LEVELUP_DELAY, [levelAfter, sound = services.sound] {
      DialogBox::ShowToastMessage(rt::fill(rt::tr("Level {n}!"), {{"n", rt::num(levelAfter)}}), 2.0f);
      playCue(sound.get(), AudioClips::LevelUp);
    });
  }
  // Only an earlier best beaten is a new one: a first game on a board has nothing to beat.
  const bool newBest = counts && previousBest > 0 && score > previousBest;
  if (newBest) {
    rt::Log::info("New best " + rt::str(score) + " on " + toString(board));
    Celebrate(newBestBadge.get(), false);
    playCue(services.sound.get(), AudioClips::NewBest);
  }
  if (won) Celebrate(celebration.get(), true);
  ShowResult();
  if (auto* s = summary.get()) s->Show(won, BestScore(board), newBest);
}

// Wasted flips are a measure of memory that luck does not give; the line is the summary's, which
// shows and hides it with the rest.
void UIPlayerProgress::ShowResult() {
  auto* session = services.session.get();
  const rules::Game* game = session ? session->game() : nullptr;
  auto* line = resultLine.get();
  if (!line || !game || !game->over()) return;
  const int wasted = game->wastedFlips();
  std::string text = wasted == 0 ? rt::tr("No wasted flips") : rt::trn("{n} wasted flip", "{n} wasted flips", wasted);
  // A peek showed every face: the game earned its XP, but the boards do not take it.
  if (game->peeks() > 0) text += "\n" + rt::tr("Peek used: not on the boards");
  line->setText(text);
  line->sceneObject().setActive(true);
}

void UIPlayerProgress::Celebrate(rt::SceneObject* object, bool burst) {
  if (!object) return;
  // The tweens outlive this call, so they hold a handle and test it at each step in case the
  // object has gone by then.
  rt::Handle<rt::SceneObject> target(object);
  object->setActive(true);
  // Scaled to nothing at once, so the object is not seen at full size before the first tween step.
  object->rect().setLocalScale({0, 0, 1});
  auto& tweener = runtime().tweener();
  // The whole piece pops in; a burst also flies its stars outwards and fades at the end.
  tweener.to<float>(this, 0.0f, 1.0f, 0.35f, [target](const float& k) {
    if (auto* o = target.get()) o->rect().setLocalScale({k, k, 1});
  }).ease(rt::EaseType::EaseOutBack);
  // This tween also runs without a burst, because its end is what hides the object again. Its
  // steps then do nothing, and the badge simply disappears after CELEBRATION_TIME.
  tweener.to<float>(this, 0.0f, 1.0f, CELEBRATION_TIME, [target, burst](const float& t) {
    auto* o = target.get();
    if (!o || !burst) return;
    int i = 0;
    for (const auto& child : o->children()) {
      // Only children whose name begins with "Star" fly, and only they advance i, so other
      // children leave no gaps in the circle.
      if (child->name().rfind("Star", 0) != 0) continue;
      // Stars stand 30 degrees apart, so twelve fill the circle and a thirteenth would cover the
      // first. The radius grows from 120 to 540 and the height is flattened to 0.8: the fourth
      // star (90 degrees) rises from y = 96 to y = 432.
      const float angle = static_cast<float>(i++) * std::numbers::pi_v<float> / 6;
      const float r = 120 + 420 * t;
      child->rect().setAnchoredPosition({r * std::cos(angle), r * std::sin(angle) * 0.8f});
      child->rect().setLocalRotation(360 * t);
    }
    // Opaque for the first 70% of the time, then a straight fade: t = 0.85 gives an alpha of 0.5.
    // The next burst starts at 1 again.
    if (auto* group = o->getComponent<rt::AlphaGroup>()) group->setAlpha(t < 0.7f ? 1.0f : (1 - t) / 0.3f);
  }).onEnd([target] {
    if (auto* o = target.get()) o->setActive(false);
  });
}

void to_json(nlohmann::json& out, const HudProgress& p) {
  out = {{"level", p.level},
         {"levelProgress", p.levelProgress},
         {"coins", p.coins},
         {"best", p.best},
         {"pendingSync", p.pendingSync},
         {"pendingGames", p.pendingGames},
         {"pendingXP", p.pendingXP},
         {"bestPending", p.bestPending}};
}
