// Screen layouts. The splash is centred; the game-play screen's parts are placed by its
// GamePlayLayout, for portrait and landscape alike.
#include "ui/panels/ScreenPanels.h"

#include "runtime/AlphaGroup.h"
#include "ui/LoadingWheel.h"
#include "ui/panels/PanelKit.h"
#include "runtime/Translator.h"

using namespace panelkit;

namespace {

// The summary's own size; the layout scales it down where the board's space is smaller.
constexpr float kSummaryWidth = 900, kSummaryHeight = 660;

UIScreen& screenRoot(rt::SceneObject& canvas, UIScreens name, rt::SceneObject*& root) {
  root = &stretched(canvas, toString(name));
  root->addComponent<rt::AlphaGroup>();
  return root->addComponent<UIScreen>(name);
}

}  // namespace

SplashScreenPanel buildSplashScreen(rt::SceneObject& canvas, const PanelStyle& s) {
  SplashScreenPanel p;
  rt::SceneObject* root = nullptr;
  p.screen = &screenRoot(canvas, UIScreens::SplashScreen, root);
  image(*root, "", s.blue, true);
  image(node(*root, "Logo", {0, 300}, {960, 480}), "art/title_logo.svg", s.white).setPreserveAspect(true);
  auto& tagline = node(*root, "Tagline", {0, -10}, {900, 80});
  label(tagline, rt::tr("Find every pair before the clock runs out"), s.captionSize, s.mist);

  auto& wheel = node(*root, "Wheel", {0, 420}, {120, 120}, {0.5f, 0});
  wheel.rect().setPivot({0.5f, 0.5f});  // it spins about its centre
  image(wheel, "art/loading_wheel.svg", s.white);
  wheel.addComponent<LoadingWheel>();
  p.splashScreenWheel = &wheel;
  auto& status = node(*root, "SplashStatus", {0, 220}, {960, 90}, {0.5f, 0});
  p.splashScreenStatusLabel = &label(status, rt::tr("Loading..."), s.bodySize, s.cream, true);
  return p;
}

GamePlayScreenPanel buildGamePlayScreen(rt::SceneObject& canvas, const PanelStyle& s) {
  GamePlayScreenPanel p;
  rt::SceneObject* root = nullptr;
  p.screen = &screenRoot(canvas, UIScreens::GamePlayScreen, root);
  image(*root, "", s.navy, true);
  GamePlayLayout::Parts parts;
  // Sizes only: GamePlayLayout places every part for the screen's shape.
  const rt::Vec2 topLeft{0, 1};

  // The heads-up display: the player (avatar, name, standing), the score, pause, the countdown.
  auto& bar = node(*root, "TopBar", {0, 0}, {1080, 300}, topLeft);
  image(bar, "", s.blue);
  // The avatar inside the level ring: a dark track, the gold fill of the level so far, and
  // the level number on a badge at the ring's lower right.
  auto& avatarRing = node(bar, "AvatarRing", {0, 0}, {160, 160}, topLeft);
  image(avatarRing, "art/level_ring.svg", s.navy);
  auto& ringFill = stretched(avatarRing, "LevelRingFill");
  p.levelRingFill = &image(ringFill, "art/level_ring.svg", s.gold);
  p.levelRingFill->setFillMethod(rt::FillMethod::Radial360);
  p.levelRingFill->setFillOrigin(rt::FillOrigin::Top);
  p.levelRingFill->setFillAmount(0);
  auto& avatar = node(avatarRing, "PlayerAvatar", {0, 0}, {116, 116});
  p.localPlayerAvatarImage = &image(avatar, "art/avatar_0.svg", s.white);
  p.localPlayerAvatarImage->setPreserveAspect(true);
  auto& badge = node(avatarRing, "LevelBadge", {8, -8}, {76, 76}, {1, 0});
  image(badge, s.roundButtonSprite, s.gold);
  p.levelLabel = &label(stretched(badge, "LevelLabel"), "0", kMinBodySize, s.navy, true);
  auto& pending = node(avatarRing, "PendingSyncMark", {-4, -4}, {40, 40}, {1, 1});
  image(pending, s.roundButtonSprite, s.teal);
  pending.setActive(false);
  p.pendingSyncMark = &pending;
  auto& pendingXP = node(badge, "PendingXPMark", {6, 6}, {34, 34}, {1, 1});
  image(pendingXP, s.roundButtonSprite, s.coral);
  pendingXP.setActive(false);
  p.pendingXPMark = &pendingXP;

  auto& name = node(bar, "PlayerName", {0, 0}, {360, 64}, topLeft);
  p.localPlayerNameLabel = &label(name, rt::tr("Player"), s.hudSize, s.cream, true);
  p.localPlayerNameLabel->setAlignment(rt::TextAlign::Left);
  // A long name stays on its one line, cut with an ellipsis before the score.
  p.localPlayerNameLabel->setWrap(false);
  p.localPlayerNameLabel->setEllipsis(true);
  auto& standing = node(bar, "PlayerStanding", {0, 0}, {360, 56}, topLeft);
  p.localPlayerStatsLabel = &label(standing, rt::fill(rt::tr("Standing: {n}"), {{"n", "-"}}), s.captionSize, s.mist);
  p.localPlayerStatsLabel->setAlignment(rt::TextAlign::Left);
  p.localPlayerStatsLabel->setWrap(false);
  p.localPlayerStatsLabel->setEllipsis(true);

  auto& score = node(bar, "Score", {0, 0}, {340, 80}, topLeft);
  p.ScoreText = &label(score, rt::fill(rt::tr("Score: {score}"), {{"score", rt::num(100)}}), s.headingSize, s.gold, true);
  p.ScoreText->setWrap(false);  // a growing score is drawn smaller, never onto the name

  auto pause = iconButton(bar, "PauseButton", {0, 0}, s.roundButton, "art/icon_pause.svg", s.sky, s, topLeft);
  p.pauseButton = pause.button;

  // The bar fills from the left, the seconds sit at its end.
  auto& timerBg = node(bar, "TimerBar", {0, 0}, {840, 44}, topLeft);
  image(timerBg, "art/timer_bar_bg.svg", s.white);
  auto& fill = stretched(timerBg, "TimerFill");
  p.timerFillImage = &image(fill, "art/timer_bar_fill.svg", s.white);
  p.timerFillImage->setFillMethod(rt::FillMethod::Horizontal);
  p.timerFillImage->setFillOrigin(rt::FillOrigin::Left);
  auto& seconds = node(bar, "TimerLabel", {0, 0}, {140, 64}, topLeft);
  p.turnTimer = &label(seconds, "45", s.hudSize, s.cream, true);
  p.turnTimer->setAlignment(rt::TextAlign::Right);

  auto& status = node(*root, "StatusLine", {0, 0}, {590, 64}, topLeft);
  p.statusText = &label(status, "", s.bodySize, s.teal, true);
  auto& streak = stretched(status, "StreakLabel");
  p.streakLabel = &label(streak, "", s.bodySize, s.gold, true);
  p.streakLabel->setWrap(false);
  streak.setActive(false);
  auto& dailyCaption = stretched(status, "DailyDealCaption");
  p.dailyDealCaption = &label(dailyCaption, rt::tr("Daily deal"), s.bodySize, s.gold, true);
  p.dailyDealCaption->setWrap(false);
  dailyCaption.setActive(false);

  // Beside the status line: the coin balance and the best score, each a chip.
  auto chip = [&](const std::string& name, const std::string& icon, const std::string& text) -> rt::SceneObject& {
    auto& c = node(*root, name, {0, 0}, {200, 76}, topLeft);
    image(c, s.buttonSprite, s.blue);
    image(node(c, "Icon", {12, 2}, {54, 54}, {0, 0.5f}), icon, s.white).setPreserveAspect(true);
    auto& l = label(node(c, "Value", {74, 2}, {116, 60}, {0, 0.5f}), text, s.captionSize, s.cream, true);
    l.setAlignment(rt::TextAlign::Left);
    return c;
  };
  auto daily = iconButton(*root, "DailyButton", {0, 0}, s.roundButton, "art/icon_daily.svg", s.gold, s, topLeft);
  p.dailyButton = daily.button;
  auto skip = textButton(*root, "ReplaySkipButton", {0, 0}, {s.roundButton, s.roundButton}, rt::tr("Skip"), s.coral, s.white, s,
                         topLeft);
  p.replaySkipButton = skip.button;
  skip.object->setActive(false);
  auto& coins = chip("CoinsChip", "art/coin.svg", "0");
  auto& bestChip = chip("BestChip", "art/trophy.svg", "0");
  p.coinsLabel = coins.findChild("Value")->getComponent<rt::TextLabel>();
  p.bestLabel = bestChip.findChild("Value")->getComponent<rt::TextLabel>();
  auto& pendingBest = node(bestChip, "PendingBestMark", {6, 6}, {34, 34}, {1, 1});
  image(pendingBest, s.roundButtonSprite, s.coral);
  pendingBest.setActive(false);
  p.pendingBestMark = &pendingBest;

  // The controls, kept off the strip the advertising banner takes.
  auto& banner = node(*root, "BannerStrip", {0, 0}, {1080, 0}, topLeft);
  image(banner, "", s.navy);
  auto& controls = node(*root, "Controls", {0, 0}, {1080, 214}, topLeft);
  image(controls, "", s.blue);
  struct Control {
    const char* name;
    const char* icon;
    const char* caption;
    rt::Color tint;
    rt::Handle<rt::Button>* slot;
  };
  const Control list[] = {
      {"RestartButton", "art/icon_restart.svg", rt::trMark("Restart"), s.teal, &p.restartButton},
      {"PeekButton", "art/icon_peek.svg", rt::trMark("Peek"), s.purple, &p.peekButton},
      {"ShareButton", "art/icon_share.svg", rt::trMark("Share"), s.purple, &p.shareButton},
      {"LeaderboardButton", "art/icon_leaderboard.svg", rt::trMark("Ranks"), s.gold, &p.leaderboardButton},
      {"AchievementsButton", "art/icon_achievements.svg", rt::trMark("Awards"), s.amber, &p.achievementsButton},
      {"SettingsButton", "art/icon_settings.svg", rt::trMark("Settings"), s.sky, &p.settingsButton},
      {"ShopButton", "art/coin.svg", rt::trMark("Shop"), s.teal, &p.shopButton},
      {"QuitButton", "art/icon_quit.svg", rt::trMark("Quit"), s.coral, &p.quitButton}};
  for (const auto& c : list) {
    auto b = iconButton(controls, c.name, {0, 0}, kMinTouchTarget, c.icon, c.tint, s, topLeft);
    *c.slot = b.button;
    auto& caption = node(controls, std::string(c.name) + "Caption", {0, 0}, {172, 52}, topLeft);
    label(caption, rt::tr(c.caption), kMinCaptionSize, s.mist).setWrap(false);
    parts.buttons.push_back(&b.object->rect());
    parts.captions.push_back(&caption.rect());
  }

  // After a game: a burst of stars for a win, drawn under the summary and the bars so it never
  // crosses a text or a control, and the summary over the (then empty) board.
  auto& party = node(*root, "Celebration", {0, 60}, {10, 10});
  party.addComponent<rt::AlphaGroup>().setBlocksRaycasts(false);
  for (int i = 0; i < 12; ++i) image(node(party, "Star" + std::to_string(i), {0, 0}, {90, 90}), "art/star.svg", s.white);
  party.setActive(false);
  p.celebration = &party;

  GameSummaryPanel& sum = p.summary;
  auto& summary = node(*root, "GameSummary", {0, 0}, {kSummaryWidth, kSummaryHeight});
  summary.addComponent<rt::AlphaGroup>().setBlocksRaycasts(false);
  image(summary, s.panelSprite, s.navy);
  sum.root = &summary;
  const float top = kSummaryHeight / 2, inner = kSummaryWidth - 40;
  sum.headline = &label(node(summary, "SummaryHeadline", {0, top - 66}, {inner, 84}), "", s.titleSize, s.gold, true);
  for (int i = 0; i < 3; ++i) {
    auto& star = node(summary, "SummaryStar" + std::to_string(i + 1), {(i - 1) * 110.0f, top - 156}, {84, 84});
    sum.stars[static_cast<std::size_t>(i)] = &image(star, "art/star.svg", s.gold);
    sum.stars[static_cast<std::size_t>(i)]->setPreserveAspect(true);
  }
  auto& best = node(summary, "NewBestBadge", {0, top - 250}, {560, 92});
  image(best, s.buttonSprite, s.gold);
  image(node(best, "Trophy", {30, 0}, {72, 72}, {0, 0.5f}), "art/trophy.svg", s.white).setPreserveAspect(true);
  label(node(best, "Text", {48, 2}, {400, 84}), rt::tr("New best!"), s.headingSize, s.navy, true);
  best.setActive(false);
  p.newBestBadge = &best;
  // The figures in two columns, then the lines that span the panel.
  const float column = inner / 2;
  auto figure = [&](const char* name, int row, int col) -> rt::TextLabel* {
    auto& o = node(summary, name, {(col - 0.5f) * column, top - 336 - 64.0f * static_cast<float>(row)}, {column - 20, 60});
    return &label(o, "", s.bodySize, s.cream, false);
  };
  sum.score = figure("SummaryScore", 0, 0);
  sum.best = figure("SummaryBest", 0, 1);
  sum.timeLeft = figure("SummaryTimeLeft", 1, 0);
  sum.matches = figure("SummaryMatches", 1, 1);
  sum.mistakes = figure("SummaryMistakes", 2, 0);
  auto& result = node(summary, "ResultLine", {0, top - 536}, {inner, 60});
  p.resultLine = &label(result, "", s.bodySize, s.mist, true);
  result.setActive(false);
  auto& extra = node(summary, "SummaryExtra", {0, top - 600}, {inner, 60});
  sum.extraLine = &label(extra, "", s.bodySize, s.mist, false);
  extra.setActive(false);
  summary.setActive(false);

  auto& board = root->createChild("Board");
  p.boardArea = &board;
  // Under the bars: a card that grows while it flips never covers the controls.
  board.setAsFirstSibling();
  party.setSiblingIndex(1);  // the burst flies under the bars

  parts.topBar = &bar.rect();
  parts.avatar = &avatarRing.rect();
  parts.name = &name.rect();
  parts.standing = &standing.rect();
  parts.score = &score.rect();
  parts.pause = &pause.object->rect();
  parts.timerBar = &timerBg.rect();
  parts.timerLabel = &seconds.rect();
  parts.status = &status.rect();
  parts.coins = &coins.rect();
  parts.daily = &daily.object->rect();
  parts.replaySkip = &skip.object->rect();
  parts.best = &bestChip.rect();
  parts.celebration = &party.rect();
  parts.summary = &summary.rect();
  parts.banner = &banner.rect();
  parts.controls = &controls.rect();
  parts.board = &board.rect();
  parts.scoreLabel = p.ScoreText;
  parts.statusLabel = p.statusText;
  // Share (the pause window offers it too), then Shop (so does the settings window), then the
  // peek (a help, not a need).
  parts.dropWhenNarrow = {2, 6, 1};
  p.layout = &root->addComponent<GamePlayLayout>(std::move(parts), s.bannerFraction, s.margin);
  return p;
}
