// Process-wide start and stop of SDL and its image, text and mixer libraries.
//
// One SdlSystem lives for the run (main owns it). Headless runs ask SDL for its offscreen (or
// dummy) video driver and the dummy audio driver, so nothing needs a display or a sound card.
// Main thread only.
#pragma once

#include <memory>
#include <string>

namespace platform {

class SdlSystem {
 public:
  struct Config {
    bool headless = false;
    bool audio = true;  // open the mixer (the dummy device when headless)
  };

  // Starts SDL; null with `error` set when the video side cannot start at all. A missing sound
  // device is not fatal: audioOpen() reads false and the app plays silently, saying so in one
  // log line (the sound library's own step-by-step complaints are kept off standard error).
  static std::unique_ptr<SdlSystem> start(const Config& config, std::string* error);
  ~SdlSystem();
  SdlSystem(const SdlSystem&) = delete;
  SdlSystem& operator=(const SdlSystem&) = delete;

  bool headless() const { return headless_; }
  bool videoOpen() const { return video_; }
  bool audioOpen() const { return audio_; }

 private:
  SdlSystem() = default;
  bool headless_ = false;
  bool video_ = false;
  bool audio_ = false;
  bool ttf_ = false;
  bool img_ = false;
  [[maybe_unused]] void* alsa_ = nullptr;  // the ALSA library, held open while its quiet error handler is set (desktop)
};

}  // namespace platform
