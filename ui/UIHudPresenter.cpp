// The heads-up display: each handler writes its label and remembers the value; the standing is
// asked of the backend and written when it answers, if the presenter still lives.
#include "ui/UIHudPresenter.h"

#include "backend/BackendManager.h"
#include "cardgame/GameManager.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Translator.h"

namespace {
void setText(const rt::Handle<rt::TextLabel>& label, const std::string& text) {
  if (auto* l = label.get()) l->setText(text);
}
}  // namespace

void UIHudPresenter::Enable() {
  subscriptions_.clear();
  subscriptions_.push_back(GameManager::onTimerTickEvent.add([this](float t, float left) { onTimerTick(t, left); }));
  subscriptions_.push_back(GameManager::onStatusUpdateEvent.add([this](const std::string& s) { onStatusUpdate(s); }));
  subscriptions_.push_back(GameManager::onReplayEvent.add([this](bool on) { ShowReplayControls(on); }));
  subscriptions_.push_back(GameManager::onScoreUpdateEvent.add([this](float s) { onScoreUpdate(s); }));
  subscriptions_.push_back(
      BackendManager::onBackendSetupCompleteEvent.add([this](bool ok) { onBackendSetupCompleteEvent(ok); }));
  if (stateRegistry) stateSection_ = stateRegistry->provide([this] { return state(); });
}

void UIHudPresenter::Disable() {
  subscriptions_.clear();
  stateSection_.reset();
}

void to_json(nlohmann::json& out, const HudState& h) {
  out = {{"timer", h.timer}, {"score", h.score}, {"status", h.status}, {"name", h.name},
         {"standing", h.standing}, {"covered", h.covered}, {"wastedFlips", h.wastedFlips}};
  if (h.progress) out.update(nlohmann::json(*h.progress));
}

HudState UIHudPresenter::state() const {
  auto text = [](const rt::Handle<rt::TextLabel>& l) { return l ? l->text() : std::string(); };
  const GameManager* game = session.get();
  const rules::Game* played = game ? game->game() : nullptr;
  const UIPlayerProgress* shown = progress.get();
  std::optional<HudProgress> figures;
  if (shown && shown->sceneObject().activeInHierarchy()) figures = shown->hudProgress();
  return HudState{hudTimer_, hudScore_, hudStatus_, text(localPlayerNameLabel), text(localPlayerStatsLabel),
                  game && game->covered(), played ? played->wastedFlips() : 0, figures};
}

void UIHudPresenter::onTimerTick(float gameTimer, float ticks) {
  hudTimer_ = ticks;
  setText(turnTimer, rt::digits(rt::str(ticks)));
  if (auto* bar = timerFillImage.get()) bar->setFillAmount(gameTimer > 0 ? ticks / gameTimer : 0.0f);
}

void UIHudPresenter::onScoreUpdate(float score) {
  hudScore_ = score;
  setText(ScoreText, rt::fill(rt::tr("Score: {score}"), {{"score", rt::digits(rt::str(score))}}));
}

void UIHudPresenter::onStatusUpdate(const std::string& status) {
  hudStatus_ = status;
  setText(statusText, StatusText(status));
  // A game's end reads at a glance: a win in gold, a loss in coral; the next line as before.
  if (auto* l = statusText.get()) {
    if (!statusColor_) statusColor_ = l->color();
    const bool won = status.rfind("You Won", 0) == 0, lost = status.rfind("You Lost", 0) == 0;
    l->setColor(won ? kWonColor : lost ? kLostColor : *statusColor_);
  }
}

std::string UIHudPresenter::StatusText(const std::string& status) {
  // The session speaks English (STATE keeps it); the player reads it in their language.
  static const std::string lost = "You Lost Time Taken ";
  if (status.rfind(lost, 0) == 0)
    return rt::fill(rt::tr("You Lost Time Taken {time}"), {{"time", rt::digits(status.substr(lost.size()))}});
  if (status == "You Won") return rt::tr("You Won");
  if (status == "Replay") return rt::tr("Replay");
  if (status == "Starting new Game") return rt::tr("Starting new Game");
  if (status == "Restaring the Game") return rt::tr("Restaring the Game");
  return status;
}

// While a replay plays, the Daily button's place holds the replay's Skip.
void UIHudPresenter::ShowReplayControls(bool replaying) {
  if (auto* b = dailyButton.get()) b->sceneObject().setActive(!replaying);
  if (auto* b = replaySkipButton.get()) b->sceneObject().setActive(replaying);
}

void UIHudPresenter::ShowDailyDealCaption() {
  auto* caption = dailyDealCaption.get();
  if (!caption) return;
  auto* game = session.get();
  const bool daily = game && game->signedDeal() && !game->signedDeal()->daily.empty();
  const bool streak = streakLabel && streakLabel->sceneObject().activeSelf();
  const bool show = daily && hudStatus_.empty() && !streak;
  if (caption->sceneObject().activeSelf() != show) caption->sceneObject().setActive(show);
}

void UIHudPresenter::onBackendSetupCompleteEvent(bool /*success*/) { RefreshStanding(); }

void UIHudPresenter::RefreshStanding() {
  auto* manager = backend.get();
  if (!manager) return;
  // The board in play (before the first deal, the one the next deal is on: Normal until chosen).
  auto* game = session.get();
  const std::string statistic = game ? game->highScoreStatistic() : std::string(Game::STATS_HIGHSCORE);
  rt::Handle<UIHudPresenter> self(this);
  manager->GetLeaderboardAroundCurrentUser(
      statistic, 1, [self](bool success, const BackendManager::LeaderboardEntries& entries) {
        auto* hud = self.get();
        if (!hud || !success || entries.empty()) return;
        setText(hud->localPlayerStatsLabel,
                rt::fill(rt::tr("Standing: {n}"), {{"n", rt::num(entries.front().position + 1)}}));
      });
}

void UIHudPresenter::ShowLocalPlayer() {
  setText(localPlayerNameLabel, PlayerProfile::playerName());
  auto* game = session.get();
  auto* image = localPlayerAvatarImage.get();
  if (!game || !image) return;
  auto* manager = backend.get();
  // The backend manager's index (a negative one becomes 0); the preference only without one.
  int avatar = manager ? manager->guestAvatarIndex() : PlayerPreference::avatarIndex();
  image->setSprite(game->gameData().GetLocalPlayerAvatar(avatar));
  if (manager) manager->setGuestAvatarIndex(avatar);
}

void UIHudPresenter::ShowName(const std::string& name) { setText(localPlayerNameLabel, name); }
