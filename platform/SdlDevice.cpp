// SDL device services. The first accelerometer and the first haptic device with rumble are
// opened at construction; devices plugged in later are not picked up.
#include "platform/SdlDevice.h"

#include "runtime/Log.h"

namespace platform {

SdlDevice::SdlDevice(bool headless) : headless_(headless) {
  if (headless_) return;
  // Sensors and haptics are separate SDL subsystems that may not have been started; the members
  // then stay null, which the other methods test for.
  if (SDL_WasInit(SDL_INIT_SENSOR)) {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
        sensor_ = SDL_SensorOpen(i);
        if (sensor_) break;
      }
    }
  }
  if (SDL_WasInit(SDL_INIT_HAPTIC)) {
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      // Rumble must be initialised before it can be played. A device that fails any of these steps
      // is closed again before the next is tried.
      if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        haptic_ = h;
        break;
      }
      if (h) SDL_HapticClose(h);
    }
  }
}

SdlDevice::~SdlDevice() {
  if (sensor_) SDL_SensorClose(sensor_);
  if (haptic_) SDL_HapticClose(haptic_);
}

void SdlDevice::setClipboard(const std::string& text) {
  // The copy is what clipboard() returns when there is no video subsystem to hold the text.
  clipboard_ = text;
  if (!headless_ && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

std::string SdlDevice::clipboard() const {
  if (headless_ || !SDL_WasInit(SDL_INIT_VIDEO)) return clipboard_;
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  // SDL hands over an allocated string that the caller must free, hence the copy into `out` first.
  SDL_free(text);
  return out;
}

bool SdlDevice::isOpenableURL(const std::string& url) {
  for (unsigned char ch : url)
    if (ch < 0x20 || ch == 0x7f) return false;
  for (const char* scheme : {"https://", "http://", "mailto:"}) {
    std::string s = scheme;
    if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) return true;
  }
  return false;
}

bool SdlDevice::openURL(const std::string& url) {
  if (!isOpenableURL(url)) {
    rt::Log::error("Refusing to open address: " + url);
    return false;
  }
  // Recorded before the attempt, so openedURLs() also lists addresses the desktop then failed to
  // open.
  opened_.push_back(url);
  if (headless_) {
    rt::Log::info("OpenURL (headless, not opened): " + url);
    return true;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    rt::Log::error("Could not open address " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

std::array<float, 3> SdlDevice::accelerometer() const {
  // Both a missing sensor and a failed read report a device lying level.
  if (!sensor_) return {0, 0, -1};
  float data[3] = {0, 0, 0};
  if (SDL_SensorGetData(sensor_, data, 3) != 0) return {0, 0, -1};
  // SDL reports the sensor's m/s^2 (a face-up device reads +g on z); the game wants the
  // direction of gravity in g, where face-up is (0, 0, -1).
  return {-data[0] / SDL_STANDARD_GRAVITY, -data[1] / SDL_STANDARD_GRAVITY, -data[2] / SDL_STANDARD_GRAVITY};
}

bool SdlDevice::rumble(float strength, int ms) {
  if (!haptic_) return false;
  // Strength is clamped to 0..1 and a negative duration becomes 0, which would otherwise turn into
  // a huge unsigned value.
  if (strength < 0) strength = 0;
  if (strength > 1) strength = 1;
  return SDL_HapticRumblePlay(haptic_, strength, static_cast<Uint32>(ms < 0 ? 0 : ms)) == 0;
}

std::vector<std::string> SdlDevice::preferredLocales() {
  std::vector<std::string> out;
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return out;
  // The array ends at an entry whose language is null. The country may be null as well, and then
  // the language stands alone.
  for (const SDL_Locale* l = locales; l->language; ++l)
    out.push_back(l->country ? std::string(l->language) + "-" + l->country : std::string(l->language));
  SDL_free(locales);
  return out;
}

}  // namespace platform
