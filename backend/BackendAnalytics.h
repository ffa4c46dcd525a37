// BackendAnalytics: the game's analytics events (a GameEvents name with one key and value),
// written to the backend as title events. Sent only after a login succeeded in this run
// (whatever the network: an event made offline is the client's to keep or drop); a failure
// is only logged, so an error event that fails is never reported again. Main thread only.
#pragma once

#include "backend/BackendLink.h"
#include "backend/EventBody.h"
#include "core/GameEnums.h"

class BackendAnalytics {
 public:
  explicit BackendAnalytics(const BackendLink& link) : link_(link) {}

  void LogEvent(GameEvents eventName, const EventBody& body);

 private:
  const BackendLink& link_;
};
