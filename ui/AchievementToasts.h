// AchievementToasts: announces every achievement the player completes with a toast that names
// it and its reward (the coin sound comes with the reward itself). Completions that come
// together (one game can reach several) show one after another, each in its turn once no other
// toast is showing.
//
// Lives on an always-active object. Main thread only.
#pragma once

#include <deque>
#include <string>

#include "player/Achievement.h"
#include "runtime/Component.h"
#include "runtime/Event.h"

class AchievementToasts : public rt::Component {
 public:
  static constexpr float kShowSeconds = 2.5f;

  // The toast's text for `achievement`: "First Win unlocked: +50 coins".
  static std::string TextFor(const Achievement& achievement);
  // Announcements waiting for their turn.
  std::size_t waiting() const { return queue_.size(); }

  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  std::deque<std::string> queue_;
  float quietUntil_ = 0;  // game-clock seconds before which the next one waits
  rt::Subscription completed_;
};
