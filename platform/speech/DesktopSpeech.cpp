/*
 * Passes announcement text to speech-dispatcher, opening a connection when the first non-empty
 * text arrives. A failed open sets failed_, which nothing clears, so later calls return at once
 * without another attempt.
 */
#include "platform/speech/DesktopSpeech.h"

#include <libspeechd.h>

#include <cstdlib>

#include "runtime/Log.h"

namespace platform {

struct DesktopSpeech::Connection {
  SPDConnection* spd;
  ~Connection() { spd_close(spd); }
};

DesktopSpeech::DesktopSpeech() = default;
// Defined here because unique_ptr can delete Connection only where its type is complete.
DesktopSpeech::~DesktopSpeech() = default;

void DesktopSpeech::say(const std::string& text) {
  if (text.empty() || failed_) return;
  if (!connection_) {
    char* error = nullptr;
    SPDConnection* spd = spd_open2("memory-game", "announcements", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!spd) {
      failed_ = true;
      rt::Log::info(std::string("Speech unavailable: ") + (error ? error : "speech-dispatcher did not answer"));
      // The caller owns the error text; free accepts null.
      free(error);
      return;
    }
    connection_ = std::make_unique<Connection>(Connection{spd});
  }
  spd_cancel(connection_->spd);
  if (spd_say(connection_->spd, SPD_MESSAGE, text.c_str()) < 0) rt::Log::info("Speech: the text was not taken");
}

}  // namespace platform
