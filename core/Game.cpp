#include "core/Game.h"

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
int levelStart(int level) { return 50 * level + 25 * level * (level - 1) / 2; }
}  // namespace

int Game::FindMyLevel(int xp, int& levelMin, int& nextLevelMax) {
  int level = 0;
  if (xp > 0) {
    // Each level costs 50 + 25 * level; reaching a threshold exactly counts.
    long long remaining = xp;
    do {
      remaining -= 50 + 25LL * level;
      if (remaining >= 0) ++level;
    } while (remaining > 0);
  }
  levelMin = levelStart(level);
  nextLevelMax = levelStart(level + 1);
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
  normalizedXP = static_cast<float>(xp - levelMin) / static_cast<float>(nextLevelMax - levelMin);
  if (callback) callback(curLevel, normalizedXP, didLevelup);
}
