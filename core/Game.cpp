#include "core/Game.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/Camera.h"
#include "runtime/Device.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"

void Game::SetUIState(UIScreens screen) {
  prevUIScreen_ = uiScreen_;
  uiScreen_ = screen;
  onUIStateChangedEvent.raise(screen);
}

bool Game::isOnlineGame() {
  return gameMode == GameModes::OnlineRandom || gameMode == GameModes::OnlinePrivate ||
         gameMode == GameModes::OnlineTournament;
}

bool Game::isConnectedToInternet() {
  auto* runtime = rt::Runtime::currentOrNull();
  if (!runtime || !runtime->hasDevice()) return false;
  return runtime->device().internetReachability() != rt::NetworkReachability::NotReachable;
}

bool Game::isPortrait() {
  auto* runtime = rt::Runtime::currentOrNull();
  auto* camera = runtime ? runtime->mainCamera() : nullptr;
  if (!camera) {
    rt::Log::error("Set at least one camera tag as main camera in every scene");
    return false;
  }
  return camera->aspect() < 1.0f;
}

namespace {
// T(L) in 64 bits: near the top of the 32-bit XP range it passes INT_MAX.
long long levelStart(long long level) { return 50 * level + 25 * level * (level - 1) / 2; }

int clampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The level for `xp` by the written rule, counted in 64 bits so that no XP the backend sends
// (negative, or up to the 32-bit limit) can overflow it.
int levelFor(int xp) {
  int level = 0;
  if (xp > 0) {
    // Each level costs 50 + 25 * level; reaching a threshold exactly counts.
    long long remaining = xp;
    do {
      remaining -= 50 + 25LL * level;
      if (remaining >= 0) ++level;
    } while (remaining > 0);
  }
  return level;
}
}  // namespace

int Game::FindMyLevel(int xp, int& levelMin, int& nextLevelMax) {
  const int level = levelFor(xp);
  levelMin = clampToInt(levelStart(level));
  nextLevelMax = clampToInt(levelStart(level + 1));
  return level;
}

void Game::GetPlayerLevel(int xp, const OnPlayerXPUpdated& callback) {
  int levelMin = 0, nextLevelMax = 0;
  curLevel = FindMyLevel(xp, levelMin, nextLevelMax);
  if (prevLevel == 0) prevLevel = curLevel;  // 0 means not known yet: never a level-up
  bool didLevelup = false;
  if (curLevel > prevLevel) {
    prevLevel = curLevel;
    didLevelup = true;
  }
  // From the 64-bit thresholds, clamped into [0, 1): negative XP has earned nothing, and the
  // top level's next threshold lies beyond the 32-bit range.
  const long long start = levelStart(curLevel);
  const double earned = static_cast<double>(std::max<long long>(xp, 0) - start) /
                        static_cast<double>(levelStart(curLevel + 1) - start);
  normalizedXP = std::clamp(static_cast<float>(earned), 0.0f, std::nextafter(1.0f, 0.0f));
  if (callback) callback(curLevel, normalizedXP, didLevelup);
}
