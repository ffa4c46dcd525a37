// LeaderboardReplays: how the leaderboard window plays a player's kept game. It asks `source`
// (when empty, `backend`'s replays) for the game and hands it to `play` (the session's
// replay player, which the scene set-up wires); one request at a time. Offline, before a login,
// when nothing is kept there or the game does not play back, a toast says so and nothing plays.
// Answers that come after the owner is gone are dropped. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cardgame/rules/MoveLog.h"
#include "core/GameEnums.h"
#include "runtime/Handle.h"
#include "runtime/Translator.h"

class BackendManager;

class LeaderboardReplays {
 public:
  // A kept game to watch, as the server keeps it.
  struct Game {
    std::uint64_t seed = 0;
    Difficulty board = Difficulty::Normal;
    rules::MoveLog log;
    std::string name;  // the player's display name
  };
  // (found, game) for one request.
  using Answer = std::function<void(bool found, const Game& game)>;
  // Fetches the kept game of `accountId` on `board`: day "" = their overall best, a day
  // ("YYYY-MM-DD") = their game on that daily board; accountId "" with a day = its winner's.
  using Source = std::function<void(const std::string& accountId, Difficulty board, const std::string& day, Answer answer)>;

  static constexpr const char* OFFLINE_TEXT = rt::trMark("You are offline.\nConnect to see the leaderboard.");
  static constexpr const char* SIGNED_OUT_TEXT = rt::trMark("Sign in to see the leaderboard.");
  static constexpr const char* NO_REPLAY_TEXT = rt::trMark("No game to watch there yet");
  static constexpr const char* BAD_REPLAY_TEXT = rt::trMark("This game cannot be played back");

  Source source;
  // The backend manager whose replays an empty `source` stands for (the window hands it its own).
  rt::Handle<BackendManager> backend;
  // Plays a kept game on the board; false when it does not replay.
  std::function<bool(const Game& game)> play;

  // Asks for the kept game (as `source` reads the arguments) and plays it when it comes;
  // `beforePlay` runs first (the window makes way for the board). Ignored while one is asked.
  void Watch(const std::string& accountId, Difficulty board, const std::string& day, std::function<void()> beforePlay);
  bool pending() const { return *pending_; }

 private:
  // Shared with the answers in flight: they find it gone when the owner is.
  std::shared_ptr<bool> pending_ = std::make_shared<bool>(false);
};
