// UIGameSummary: the summary of a finished game over the board, in the interval before the next
// deal: a headline, one to three stars from the score, the new-best badge's row, the score, the
// time left, matches, mistakes and the board's best, the wasted-flips line and one spare line
// for whoever has more to say about the game.
//
// It shows from the game's end (a lost game's after its reveal, whose faces it must not hide)
// until the next deal. When a full-screen ad covered it meanwhile, it shows again for
// AFTER_AD_TIME once the ad has closed, and for that time it counts as a cover of the board
// (holds()), so the next deal's preview waits for it.
// Views are observers of objects the scene owns; a missing one is skipped. Main thread only.
#pragma once

#include <array>
#include <string>

#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "ui/GameServices.h"

class UIGameSummary : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  static constexpr float AFTER_AD_TIME = 2.0f;

  // --- views (the scene set-up fills them in) ---
  rt::Handle<rt::SceneObject> panel;  // shown and hidden as a whole
  rt::Handle<rt::TextLabel> headline, score, timeLeft, matches, mistakes, best;
  // Hidden while it has no text (setExtraLine).
  rt::Handle<rt::TextLabel> extraLine;
  std::array<rt::Handle<rt::Image>, 3> stars;
  rt::Handle<rt::SceneObject> newBestBadge;  // in the panel; shown again with it after an ad
  rt::Color earnedStar{1, 1, 1, 1}, unearnedStar{1, 1, 1, 0.25f};
  rt::Color wonColor{1, 1, 1, 1}, lostColor{1, 1, 1, 1};

  // Stars for a score on a board of `pairs` pairs: three from 75 % of the score a flawless,
  // instant game would make (100 + 20 a pair), two from 50 %, else one.
  static int StarsFor(int score, int pairs);

  // A game ended: fills the figures from the session and shows them, a
  // lost game's once its reveal is over. `best` is the board's best with this game counted.
  void Show(bool won, int best, bool newBest);
  // The spare line's text ("" hides it); kept until the next Show.
  void setExtraLine(const std::string& text);

  bool showing() const { return state_ != State::Idle && state_ != State::Waiting; }
  // Showing again after an ad: the board counts as covered.
  bool holds() const { return state_ == State::AfterAd; }
  int shownStars() const { return stars_; }

  void update() override;

 private:
  enum class State { Idle, Waiting, Showing, AfterAd };
  void setVisible(bool on);
  void hide();

  State state_ = State::Idle;
  float waitLeft_ = 0;   // Waiting: until it shows
  float holdLeft_ = 0;   // AfterAd: until it goes
  bool adCovered_ = false;
  bool adShowing_ = false;
  bool newBest_ = false;
  int stars_ = 0;
};
