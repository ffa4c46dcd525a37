// PairFeedback: what the player sees as a pair is judged. A match sends the points it gave
// ("+20") rising from between its two cards and a small burst of stars from each card as the
// pair fades; a mismatch shakes both cards as they turn back; matches in a row show on the
// streak label ("3 in a row", from the second on), which pops each time it grows. The streak
// is the session's count, for show only.
//
// With motion reduced (the player's setting or the system's) nothing moves: no rising points,
// no burst, no shake, and the streak label changes without its pop. Effects are short-lived
// objects under `layer` (the board's area, so a cover hides them with the board), take no
// taps and are gone within a second. The streak label hides whenever the status line changes
// (a new deal, a game's end, a replay), which it shares its place with. While enabled it
// provides STATE "feedback": what shows now. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cardgame/GameManager.h"
#include "core/StateRegistry.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Math.h"

namespace rt {
class Rect;
class SceneObject;
class TextLabel;
}  // namespace rt

// STATE "feedback": whether motion is reduced (by the player's setting or the system's; the
// system's preference is null when unknown), the session's streak, the points still rising,
// the bursts still running and the cells of the cards shaking.
struct FeedbackState {
  static constexpr const char* kName = "feedback";
  bool reducedMotion = false;
  std::optional<bool> systemReducedMotion;
  int streak = 0;
  std::vector<std::string> rising;
  int bursts = 0;
  std::vector<int> shaking;
};
void to_json(nlohmann::json& out, const FeedbackState& f);

class PairFeedback : public rt::Component {
 public:
  static constexpr float RISE_TIME = 0.8f;
  static constexpr float RISE_DISTANCE = 150;
  static constexpr float BURST_TIME = 0.5f;
  static constexpr float BURST_DISTANCE = 120;
  static constexpr int BURST_STARS = 8;
  static constexpr float SHAKE_TIME = 0.4f;
  static constexpr float SHAKE_AMPLITUDE = 18;
  static constexpr float STREAK_POP_TIME = 0.25f;

  // --- set-up ---
  rt::Handle<rt::Rect> layer;
  rt::Handle<rt::TextLabel> streakLabel;
  std::string starSprite = "art/star.svg";
  rt::Color pointsColor{1.0f, 0.84f, 0.25f, 1};
  rt::Color starColor{1.0f, 0.93f, 0.55f, 1};
  float pointsFontSize = 64;
  // Whether motion is reduced now; empty: never.
  std::function<bool()> reducedMotion;
  // The session whose streak and board STATE shows, and where "feedback" goes (none: nowhere).
  rt::Handle<GameManager> session;
  state::Registry* stateRegistry = nullptr;

  // The session's pairJudged port.
  void OnPairJudged(const GameManager::CardList& pair, bool isMatch, int points, int streak);
  // Shows `streak` on the streak label: hidden below 2.
  void ShowStreak(int streak);

  // What shows now: the texts of the points still rising, and the bursts still running.
  std::vector<std::string> risingTexts() const;
  int burstsShowing() const;
  bool motionReduced() const { return reducedMotion && reducedMotion(); }

  void onEnable() override;
  void onDisable() override;

 private:
  FeedbackState state() const;
  void risePoints(rt::Vec2 world, int points);
  void burst(rt::Vec2 world);
  void prune();

  std::vector<rt::Handle<rt::SceneObject>> rising_, bursts_;
  rt::Subscription status_;
  int shownStreak_ = 0;
  state::Registration stateSection_;
};
