// DesktopSpeech: says the game's announcements aloud through the desktop's speech service
// (speech-dispatcher). The connection is opened at the first text, so a player who never turns
// speech on never starts the service; where it cannot be reached, one log line says so and the
// game stays silent. A new text interrupts the one being said: announcements are short and only
// the latest matters. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace platform {

class DesktopSpeech {
 public:
  DesktopSpeech();
  ~DesktopSpeech();
  DesktopSpeech(const DesktopSpeech&) = delete;
  DesktopSpeech& operator=(const DesktopSpeech&) = delete;

  void say(const std::string& text);

 private:
  struct Connection;  // the service's handle, closed with it
  std::unique_ptr<Connection> connection_;
  bool failed_ = false;
};

}  // namespace platform
