/*
 * Takes one replay request from tap to playback. Watch() checks connection and login, raises the
 * pending flag and asks the source or the backend; both reply through one callback, which lowers
 * the flag and passes the result to played().
 */
#include "ui/LeaderboardReplays.h"

#include "backend/BackendManager.h"
#include "core/Game.h"
#include "runtime/Log.h"
#include "runtime/Translator.h"
#include "ui/DialogBox.h"

namespace {

void toast(const std::string& text) { DialogBox::ShowToastMessage(text, 2.0f); }

void played(bool found, const LeaderboardReplays::Game& game, const std::function<bool(const LeaderboardReplays::Game&)>& play,
            const std::function<void()>& beforePlay) {
  if (!found) {
    toast(rt::tr(LeaderboardReplays::NO_REPLAY_TEXT));
    return;
  }
  // This runs before it is known whether the game plays back, so it has happened even when the
  // failure toast shows.
  if (beforePlay) beforePlay();
  if (!play || !play(game)) {
    rt::Log::error("Watch: the kept game of " + game.name + " does not play back");
    toast(rt::tr(LeaderboardReplays::BAD_REPLAY_TEXT));
    return;
  }
  rt::Log::info("Watching the game of " + game.name);
  toast(game.name.empty() ? rt::tr("Watching a game") : rt::fill(rt::tr("Watching {name}"), {{"name", game.name}}));
}

}  // namespace

void LeaderboardReplays::Watch(const std::string& accountId, Difficulty board, const std::string& day,
                               std::function<void()> beforePlay) {
  if (*pending_) return;
  if (!::Game::isConnectedToInternet()) {
    toast(rt::tr(OFFLINE_TEXT));
    return;
  }
  auto* manager = backend.get();
  if (!source && !(manager && manager->loggedInToCurrentSession())) {
    toast(rt::tr(SIGNED_OUT_TEXT));
    return;
  }
  *pending_ = true;
  // The answer copies play and holds the flag only weakly, so it touches no member of an owner
  // that may be gone.
  std::weak_ptr<bool> alive = pending_;
  Answer answer = [alive, play = play, beforePlay = std::move(beforePlay)](bool found, const Game& game) {
    auto pending = alive.lock();
    if (!pending) return;
    *pending = false;
    played(found, game, play, beforePlay);
  };
  if (source) {
    source(accountId, board, day, std::move(answer));
    return;
  }
  manager->games().FetchReplay(accountId, board, day, [answer](bool success, const backend::GetGameReplayResult& r) {
    Game game;
    auto board = parseDifficulty(r.deal.board);
    auto log = rules::MoveLog::fromJson(r.log, nullptr);
    // A reply with an unreadable board or log counts as not found, and so gives the "no game"
    // toast.
    if (!success || !board || !log) return answer(false, game);
    game.seed = r.deal.seed;
    game.board = *board;
    game.log = *log;
    game.name = r.displayName;
    answer(true, game);
  });
}
