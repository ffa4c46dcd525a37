// Fallbacks for hooks nobody installed yet: a log line, nothing else.
#include "cardgame/SessionHooks.h"

#include "runtime/Format.h"
#include "runtime/Log.h"

// Each method passes its arguments to the installed hook and returns, or writes them to the log
// when the hook is empty, so callers need no check of their own.
void SessionHooks::SubmitStatisticOrLog(const std::string& statisticName, int value) {
  if (submitStatistic) {
    submitStatistic(statisticName, value);
    return;
  }
  rt::Log::info("SubmitStatistic (no backend) : " + statisticName + " " + rt::str(value));
}

void SessionHooks::ShowToastMessageOrLog(const std::string& message, float showDuration) {
  if (showToastMessage) {
    showToastMessage(message, showDuration);
    return;
  }
  rt::Log::info("ShowToastMessage (no dialog) : " + message + " " + rt::str(showDuration));
}
