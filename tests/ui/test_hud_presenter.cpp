// The heads-up display as drawn: what its labels, bar and buttons show for the session's events.
// STATE reads only the values the presenter keeps, so these are checked on the views.
#include <gtest/gtest.h>

#include <string>

#include "runtime/Button.h"
#include "runtime/Image.h"
#include "runtime/TextLabel.h"
#include "tests/ui/UiWorld.h"
#include "ui/UIHudPresenter.h"

namespace {

struct HudWorld : uitest::UiWorld {
  UIHudPresenter hud;
  rt::TextLabel* status = nullptr;
  rt::Color plain{0.2f, 0.4f, 0.6f, 1};

  HudWorld() {
    hud.turnTimer = &canvas->createChild("Timer").addComponent<rt::TextLabel>();
    status = &canvas->createChild("Status").addComponent<rt::TextLabel>();
    status->setColor(plain);
    hud.statusText = status;
    hud.ScoreText = &canvas->createChild("Score").addComponent<rt::TextLabel>();
    hud.timerFillImage = &canvas->createChild("Bar").addComponent<rt::Image>();
    hud.dailyButton = &canvas->createChild("Daily").addComponent<rt::Button>();
    hud.replaySkipButton = &canvas->createChild("Skip").addComponent<rt::Button>();
  }
};

TEST(HudPresenter, CountdownAndScoreShowWholeNumbersAndTheBarTheShareOfTimeLeft) {
  HudWorld w;
  w.hud.onTimerTick(40, 30);
  w.hud.onScoreUpdate(120);
  EXPECT_EQ(w.hud.turnTimer->text(), "30");
  EXPECT_FLOAT_EQ(w.hud.timerFillImage->fillAmount(), 0.75f);
  EXPECT_EQ(w.hud.ScoreText->text(), "Score: 120");
  EXPECT_FLOAT_EQ(w.hud.hudTimer(), 30);
  EXPECT_FLOAT_EQ(w.hud.hudScore(), 120);
  w.hud.onTimerTick(0, 0);  // no game time at all: an empty bar, not a division by zero
  EXPECT_FLOAT_EQ(w.hud.timerFillImage->fillAmount(), 0.0f);
}

// A game's end is coloured; the next line takes the label's own colour back, whatever came
// before it.
TEST(HudPresenter, AWinIsGoldALossCoralAndTheNextLineItsOwnColourAgain) {
  HudWorld w;
  struct Step {
    std::string status, shown;
    bool plain;
  } steps[] = {
      {"Starting new Game", "Starting new Game", true},
      {"You Won", "You Won", false},
      {"Replay", "Replay", true},
      {"You Lost Time Taken 12", "You Lost Time Taken 12", false},
      {"Matched!", "Matched!", true},
  };
  rt::Color won{}, lost{};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.status);
    w.hud.onStatusUpdate(s.status);
    EXPECT_EQ(w.status->text(), s.shown);
    EXPECT_EQ(w.hud.hudStatus(), s.status);
    EXPECT_EQ(w.status->color() == w.plain, s.plain);
    if (s.status == "You Won") won = w.status->color();
    if (s.status.rfind("You Lost", 0) == 0) lost = w.status->color();
  }
  EXPECT_FALSE(won == lost);
}

TEST(HudPresenter, AReplayPutsItsSkipInTheDailyButtonsPlace) {
  HudWorld w;
  auto shown = [](const rt::Handle<rt::Button>& b) { return b->sceneObject().activeSelf(); };
  w.hud.ShowReplayControls(true);
  EXPECT_FALSE(shown(w.hud.dailyButton));
  EXPECT_TRUE(shown(w.hud.replaySkipButton));
  w.hud.ShowReplayControls(false);
  EXPECT_TRUE(shown(w.hud.dailyButton));
  EXPECT_FALSE(shown(w.hud.replaySkipButton));
}

// Without the services (a scene built without a backend), the display still draws what it has.
TEST(HudPresenter, MissingViewsAndServicesAreSkipped) {
  uitest::UiWorld w;
  UIHudPresenter hud;
  hud.onTimerTick(30, 10);
  hud.onStatusUpdate("You Won");
  hud.RefreshStanding();
  hud.ShowLocalPlayer();
  hud.ShowReplayControls(true);
  EXPECT_FLOAT_EQ(hud.hudTimer(), 10);
  EXPECT_EQ(hud.hudStatus(), "You Won");
}

}  // namespace
