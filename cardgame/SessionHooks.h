// Doors from the game session to subsystems that sit above the card game (the backend manager's
// statistics, the dialog facade's toasts). The session cannot include them without a cycle, so
// they install themselves here when they start; until then the calls are logged and dropped.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "runtime/Event.h"

struct SessionHooks {
  // Fire and forget: the session neither waits for nor checks the result.
  using SubmitStatistic = std::function<void(const std::string& statisticName, int value)>;
  using ShowToastMessage = std::function<void(const std::string& message, float showDuration)>;

  // Installed by the backend manager (statistics "HighScore").
  static inline SubmitStatistic submitStatistic;
  // Installed by the dialog facade (toast for game notifications).
  static inline ShowToastMessage showToastMessage;

  // The backend manager's set-up-complete event (success). It lives here, below both the
  // session that subscribes and the backend manager that raises it; the backend manager's
  // own name for it should be a reference to this one.
  static inline rt::Event<bool> onBackendSetupCompleteEvent;

  // Call the hook, or log "<what> (no handler) ..." when none is installed.
  static void SubmitStatisticOrLog(const std::string& statisticName, int value);
  static void ShowToastMessageOrLog(const std::string& message, float showDuration);
};
