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
  auto& avatarRing = node(bar, "AvatarRing", {s.margin, -36}, {148, 148}, {0, 1});
  image(avatarRing, s.roundButtonSprite, s.gold);
  auto& avatar = node(avatarRing, "PlayerAvatar", {0, 4}, {124, 124});
  p.localPlayerAvatarImage = &image(avatar, "art/avatar_0.svg", s.white);
  p.localPlayerAvatarImage->setPreserveAspect(true);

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

  auto& status = node(*root, "StatusLine", {0, -330}, {1000, 64}, top);
  p.statusText = &label(status, "", s.bodySize, s.teal, true);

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
  const Control list[] = {{"RestartButton", "art/icon_restart.svg", "Restart", s.teal, &p.restartButton},
                          {"ShareButton", "art/icon_share.svg", "Share", s.purple, &p.shareButton},
                          {"QuitButton", "art/icon_quit.svg", "Quit", s.coral, &p.quitButton}};
  float x = -300;
  for (const auto& c : list) {
    *c.slot = iconButton(controls, c.name, {x, 60}, 112, c.icon, c.tint, s, bottom).button;
    auto& caption = node(controls, std::string(c.name) + "Caption", {x, 10}, {220, 46}, bottom);
    label(caption, c.caption, s.captionSize - 4, s.mist);
    x += 300;
  }

  auto& board = root->createChild("Board");
  board.addComponent<PanelUnits>(canvasUnits);
  p.boardArea = &board;
  // Under the bars: a card that grows while it flips never covers the controls.
  board.setAsFirstSibling();
  return p;
}
