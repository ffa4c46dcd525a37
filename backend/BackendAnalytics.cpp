// BackendAnalytics: one title event per call; the answer is only logged.
#include "backend/BackendAnalytics.h"

#include "runtime/Log.h"

void BackendAnalytics::LogEvent(GameEvents eventName, const EventBody& body) {
  auto* client = link_.client();
  // An event raised before login is dropped here, not queued.
  if (!link_.loggedIn() || !client) return;
  backend::WriteEventRequest request;
  request.eventName = toString(eventName);
  request.body[body.key] = body.value;
  // The display text is built now and captured by value, because the answer comes after `body` may
  // be gone.
  client->writeTitleEvent(
      request, [text = body.BeautyString()](const backend::WriteEventResult&) {
        rt::Log::info("LogEvent success :  " + text);
      },
      [](const backend::BackendError& e) { rt::Log::info("LogEvent failed :  " + e.errorMessage); });
}
