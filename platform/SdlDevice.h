// Device services on SDL: clipboard, opening an address, the accelerometer and haptic rumble.
//
// Each degrades quietly where the device has nothing to offer: no sensor reads level (0, 0, -1),
// no haptic device makes rumble() a no-op returning false, headless runs record the addresses
// they would open instead of opening them. Main thread only.
#pragma once

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

namespace platform {

class SdlDevice {
 public:
  explicit SdlDevice(bool headless);
  ~SdlDevice();
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  void setClipboard(const std::string& text);
  std::string clipboard() const;

  // Opens http(s) and mailto addresses with the desktop's handler; anything else (or text with
  // control characters) is refused and logged. False when nothing was opened.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return opened_; }

  // Acceleration in units of g, phone axes (x right, y up, z out of the screen).
  std::array<float, 3> accelerometer() const;
  bool hasAccelerometer() const { return sensor_ != nullptr; }

  // Rumbles at strength 0..1 for `ms`; false when there is no haptic device.
  bool rumble(float strength, int ms);
  bool hasHaptic() const { return haptic_ != nullptr; }

  static bool isOpenableURL(const std::string& url);
  // The OS's (or browser's) preferred locales, most wanted first: "de-CH", "ja", ...
  static std::vector<std::string> preferredLocales();

 private:
  bool headless_;
  SDL_Sensor* sensor_ = nullptr;
  SDL_Haptic* haptic_ = nullptr;
  std::string clipboard_;  // headless runs have no system clipboard
  std::vector<std::string> opened_;
};

}  // namespace platform
