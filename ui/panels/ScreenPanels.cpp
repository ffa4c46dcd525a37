// Screen layouts. The heads-up display is anchored to the top edge and the controls to the
// bottom edge, so taller phones give the extra height to the board in between.
#include "ui/panels/ScreenPanels.h"

#include "runtime/AlphaGroup.h"
#include "ui/LoadingWheel.h"
#include "ui/panels/PanelKit.h"
#include "ui/panels/PanelUnits.h"

using namespace panelkit;

namespace {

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
  label(tagline, "Find every pair before the clock runs out", s.captionSize, s.mist);

  auto& wheel = node(*root, "Wheel", {0, 420}, {120, 120}, {0.5f, 0});
  wheel.rect().setPivot({0.5f, 0.5f});  // it spins about its centre
  image(wheel, "art/loading_wheel.svg", s.white);
  wheel.addComponent<LoadingWheel>();
  auto& status = node(*root, "SplashStatus", {0, 220}, {960, 90}, {0.5f, 0});
  p.splashScreenStatusLabel = &label(status, "Loading...", s.bodySize, s.cream, true);
  return p;
}

GamePlayScreenPanel buildGamePlayScreen(rt::SceneObject& canvas, const PanelStyle& s, float canvasUnits) {
  GamePlayScreenPanel p;
  rt::SceneObject* root = nullptr;
  p.screen = &screenRoot(canvas, UIScreens::GamePlayScreen, root);
  image(*root, "", s.navy, true);

  // Top bar: the player on the left, the score in the middle, pause on the right.
  const rt::Vec2 top{0.5f, 1};
  auto& bar = node(*root, "TopBar", {0, 0}, {1080, 300}, top);
  image(bar, "", s.blue);
  // The avatar inside the level ring: a dark track, the gold fill of the level so far, and
  // the level number on a badge at the ring's lower right.
  auto& avatarRing = node(bar, "AvatarRing", {s.margin - 6, -30}, {160, 160}, {0, 1});
  image(avatarRing, "art/level_ring.svg", s.navy);
  auto& ringFill = stretched(avatarRing, "LevelRingFill");
  p.levelRingFill = &image(ringFill, "art/level_ring.svg", s.gold);
  p.levelRingFill->setFillMethod(rt::FillMethod::Radial360);
  p.levelRingFill->setFillOrigin(rt::FillOrigin::Top);
  p.levelRingFill->setFillAmount(0);
  auto& avatar = node(avatarRing, "PlayerAvatar", {0, 0}, {116, 116});
  p.localPlayerAvatarImage = &image(avatar, "art/avatar_0.svg", s.white);
  p.localPlayerAvatarImage->setPreserveAspect(true);
  auto& badge = node(avatarRing, "LevelBadge", {6, -6}, {64, 64}, {1, 0});
  image(badge, s.roundButtonSprite, s.gold);
  p.levelLabel = &label(stretched(badge, "LevelLabel"), "0", s.captionSize - 6, s.navy, true);

  auto& name = node(bar, "PlayerName", {s.margin + 170, -44}, {360, 64}, {0, 1});
  p.localPlayerNameLabel = &label(name, "Player", s.hudSize, s.cream, true);
  p.localPlayerNameLabel->setAlignment(rt::TextAlign::Left);
  auto& standing = node(bar, "PlayerStanding", {s.margin + 170, -112}, {360, 56}, {0, 1});
  p.localPlayerStatsLabel = &label(standing, "Standing: -", s.captionSize, s.mist);
  p.localPlayerStatsLabel->setAlignment(rt::TextAlign::Left);

  auto& score = node(bar, "Score", {90, -70}, {340, 80}, top);
  p.ScoreText = &label(score, "Score: 100", s.headingSize, s.gold, true);

  p.pauseButton = iconButton(bar, "PauseButton", {-s.margin, -46}, s.roundButton, "art/icon_pause.svg", s.sky, s,
                             {1, 1}).button;

  // Countdown row under the bar: the bar fills from the left, the seconds sit at its end.
  auto& timerBg = node(bar, "TimerBar", {s.margin, 52}, {840, 44}, {0, 0});
  image(timerBg, "art/timer_bar_bg.svg", s.white);
  auto& fill = stretched(timerBg, "TimerFill");
  p.timerFillImage = &image(fill, "art/timer_bar_fill.svg", s.white);
  p.timerFillImage->setFillMethod(rt::FillMethod::Horizontal);
  p.timerFillImage->setFillOrigin(rt::FillOrigin::Left);
  auto& seconds = node(bar, "TimerLabel", {-s.margin, 44}, {140, 64}, {1, 0});
  p.turnTimer = &label(seconds, "45", s.hudSize, s.cream, true);
  p.turnTimer->setAlignment(rt::TextAlign::Right);

  auto& status = node(*root, "StatusLine", {0, -330}, {590, 64}, top);
  p.statusText = &label(status, "", s.bodySize, s.teal, true);

  // Either side of the status line: the coin balance and the best score, each a chip.
  auto& stats = node(*root, "StatsRow", {0, -326}, {1080, 76}, top);
  auto chip = [&](const std::string& name, rt::Vec2 anchor, float x, const std::string& icon,
                  const std::string& text) -> rt::TextLabel& {
    auto& c = node(stats, name, {x, 0}, {200, 76}, anchor);
    image(c, s.buttonSprite, s.blue);
    image(node(c, "Icon", {12, 2}, {54, 54}, {0, 0.5f}), icon, s.white).setPreserveAspect(true);
    auto& l = label(node(c, "Value", {74, 2}, {116, 60}, {0, 0.5f}), text, s.captionSize, s.cream, true);
    l.setAlignment(rt::TextAlign::Left);
    return l;
  };
  p.coinsLabel = &chip("CoinsChip", {0, 1}, s.margin, "art/coin.svg", "0");
  p.bestLabel = &chip("BestChip", {1, 1}, -s.margin, "art/trophy.svg", "0");

  // Bottom controls, above the strip the advertising banner takes.
  const rt::Vec2 bottom{0.5f, 0};
  image(node(*root, "BannerStrip", {0, 0}, {1080, s.bannerReserve}, bottom), "", s.navy);
  auto& controls = node(*root, "Controls", {0, s.bannerReserve}, {1080, 186}, bottom);
  image(controls, "", s.blue);
  struct Control {
    const char* name;
    const char* icon;
    const char* caption;
    rt::Color tint;
    rt::Handle<rt::Button>* slot;
  };
  const Control list[] = {
      {"RestartButton", "art/icon_restart.svg", "Restart", s.teal, &p.restartButton},
      {"ShareButton", "art/icon_share.svg", "Share", s.purple, &p.shareButton},
      {"LeaderboardButton", "art/icon_leaderboard.svg", "Ranks", s.gold, &p.leaderboardButton},
      {"AchievementsButton", "art/icon_achievements.svg", "Awards", s.amber, &p.achievementsButton},
      {"SettingsButton", "art/icon_settings.svg", "Settings", s.sky, &p.settingsButton},
      {"QuitButton", "art/icon_quit.svg", "Quit", s.coral, &p.quitButton}};
  const float pitch = 172;
  float x = -2.5f * pitch;
  for (const auto& c : list) {
    *c.slot = iconButton(controls, c.name, {x, 60}, 108, c.icon, c.tint, s, bottom).button;
    auto& caption = node(controls, std::string(c.name) + "Caption", {x, 10}, {pitch, 46}, bottom);
    label(caption, c.caption, s.captionSize - 6, s.mist);
    x += pitch;
  }

  // Celebrations over the (then empty) board: a burst of stars for a win, a badge for a new best.
  auto& party = node(*root, "Celebration", {0, 60}, {10, 10});
  party.addComponent<rt::AlphaGroup>().setBlocksRaycasts(false);
  for (int i = 0; i < 12; ++i) image(node(party, "Star" + std::to_string(i), {0, 0}, {90, 90}), "art/star.svg", s.white);
  auto& wellDone = node(party, "Cheer", {0, 0}, {800, 110});
  label(wellDone, "Board cleared!", s.titleSize, s.gold, true);
  party.setActive(false);
  p.celebration = &party;
  auto& best = node(*root, "NewBestBadge", {0, -220}, {640, 170});
  image(best, s.buttonSprite, s.gold);
  image(node(best, "Trophy", {40, 6}, {110, 110}, {0, 0.5f}), "art/trophy.svg", s.white).setPreserveAspect(true);
  label(node(best, "Text", {60, 8}, {440, 100}), "New best!", s.titleSize, s.navy, true);
  best.setActive(false);
  p.newBestBadge = &best;

  auto& board = root->createChild("Board");
  board.addComponent<PanelUnits>(canvasUnits);
  p.boardArea = &board;
  // Under the bars: a card that grows while it flips never covers the controls.
  board.setAsFirstSibling();
  return p;
}
