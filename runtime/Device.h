// Device: what the game asks of the device it runs on (identity, network, platform, sensors,
// vibration, opening addresses, quitting).
//
// SystemDevice answers from the operating system; every answer can be overridden so that the
// app's options, the automation script and tests decide (FakeDevice starts with fixed answers
// and touches nothing). Hooks (haptics, open-URL, quit) are optional and set by platform/.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Math.h"

namespace rt {

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

enum class RuntimePlatform {
  LinuxPlayer,
  WindowsPlayer,
  OSXPlayer,
  Android,
  IPhonePlayer,
};

class Device {
 public:
  virtual ~Device() = default;

  // Random 128-bit id (32 lowercase hex digits), made once per installation.
  virtual std::string deviceUniqueIdentifier() = 0;
  virtual NetworkReachability internetReachability() const = 0;
  virtual RuntimePlatform platform() const = 0;
  virtual std::string productName() const { return productName_; }
  virtual std::string packageIdentifier() const { return packageIdentifier_; }
  // Acceleration in g, from the source set below; (0, 0, -1) when the device lies level or
  // has no sensor.
  virtual Vec3 accelerometer() const { return accelerometer_ ? accelerometer_() : Vec3{0, 0, -1}; }
  // The system's reduced-motion preference, from the source set below; empty where none can
  // be read.
  std::optional<bool> prefersReducedMotion() const {
    return reducedMotion_ ? reducedMotion_() : std::nullopt;
  }
  // The languages the player's OS or browser asks for, most wanted first ("de-CH", "en");
  // empty when the source (platform/) is unset or knows none.
  virtual std::vector<std::string> preferredLanguages() const {
    return preferredLanguages_ ? preferredLanguages_() : std::vector<std::string>{};
  }
  // The default vibration: counted, then handed to the haptics hook.
  virtual void vibrate();
  // Recorded, then handed to the open-URL hook. The address goes to the hook as data: hooks
  // must hand it to the OS without a shell.
  virtual void openURL(const std::string& url);
  virtual void quit();  // asks the frame loop to stop after this frame (and calls the quit hook)

  // Overrides (the --network option, the script's `network` command, tests).
  void setReachabilityOverride(std::optional<NetworkReachability> value) { reachability_ = value; }
  void setPlatformOverride(std::optional<RuntimePlatform> value) { platform_ = value; }
  void setProductName(std::string name) { productName_ = std::move(name); }
  void setPackageIdentifier(std::string id) { packageIdentifier_ = std::move(id); }
  // A sensor reading source (platform/ sets the SDL sensor); none = level.
  void setAccelerometerSource(std::function<Vec3()> source) { accelerometer_ = std::move(source); }
  // Where the system's reduced-motion preference is read (platform/ sets it); none = unknown.
  void setReducedMotionSource(std::function<std::optional<bool>()> source) { reducedMotion_ = std::move(source); }
  void setPreferredLanguagesSource(std::function<std::vector<std::string>()> source) {
    preferredLanguages_ = std::move(source);
  }
  void setHapticsHook(std::function<void()> hook) { haptics_ = std::move(hook); }
  void setOpenURLHook(std::function<void(const std::string&)> hook) { openURL_ = std::move(hook); }
  void setQuitHook(std::function<void()> hook) { quitHook_ = std::move(hook); }
  // The clipboard: the hook (platform/) puts the text on the system's clipboard; the last text
  // is also kept here, for headless runs and tests.
  void setClipboardHook(std::function<void(const std::string&)> hook) { clipboardHook_ = std::move(hook); }
  void setClipboardText(const std::string& text) {
    clipboardText_ = text;
    if (clipboardHook_) clipboardHook_(text);
  }
  const std::string& clipboardText() const { return clipboardText_; }
  // Speech for a player who cannot see the screen: the hook (platform/) speaks the text or hands
  // it to the page's live region; the last texts are also kept, for headless runs and tests.
  void setSpeechHook(std::function<void(const std::string&)> hook) { speechHook_ = std::move(hook); }
  void speak(const std::string& text);
  const std::vector<std::string>& spokenTexts() const { return spoken_; }  // the last 32
  std::uint64_t spokenCount() const { return spokenCount_; }               // all, since the start
  // The screen's accessible description (JSON) for a page's accessibility tree; without a hook
  // nobody reads it, and nothing needs to make it.
  void setAccessibleTreeHook(std::function<void(const std::string&)> hook) { accessibleTreeHook_ = std::move(hook); }
  bool wantsAccessibleTree() const { return static_cast<bool>(accessibleTreeHook_); }
  void publishAccessibleTree(const std::string& json) {
    if (accessibleTreeHook_) accessibleTreeHook_(json);
  }

  // What was asked, for the frame loop and for tests.
  bool quitRequested() const { return quitRequested_; }
  int vibrateCount() const { return vibrateCount_; }
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

 protected:
  std::optional<NetworkReachability> reachability_;
  std::optional<RuntimePlatform> platform_;
  std::string productName_ = "Memory";
  std::string packageIdentifier_ = "org.memorygame.memory";
  std::function<Vec3()> accelerometer_;
  std::function<std::optional<bool>()> reducedMotion_;
  std::function<std::vector<std::string>()> preferredLanguages_;
  std::function<void()> haptics_;
  std::function<void(const std::string&)> openURL_;
  std::function<void()> quitHook_;
  std::function<void(const std::string&)> clipboardHook_;
  std::string clipboardText_;
  std::function<void(const std::string&)> speechHook_;
  std::vector<std::string> spoken_;
  std::uint64_t spokenCount_ = 0;
  std::function<void(const std::string&)> accessibleTreeHook_;
  bool quitRequested_ = false;
  int vibrateCount_ = 0;
  std::vector<std::string> openedURLs_;
};

// The real device. The installation id lives in "device-id" inside the data directory.
class SystemDevice : public Device {
 public:
  // An empty dataDir keeps the id for this run only.
  explicit SystemDevice(std::string dataDir);

  std::string deviceUniqueIdentifier() override;
  NetworkReachability internetReachability() const override;
  RuntimePlatform platform() const override;

  // The platform this binary was built for.
  static RuntimePlatform buildPlatform();
  // From the OS interfaces: any up, non-loopback interface with an address = local area network.
  static NetworkReachability probeReachability();

 private:
  std::string dataDir_;
  std::string id_;  // loaded or made on first use
};

// Fixed answers for tests, set through its fields; nothing of the OS is read. The overrides
// of Device still win over the fields.
class FakeDevice : public Device {
 public:
  std::string uniqueId = "00000000000000000000000000000001";
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  RuntimePlatform runningPlatform = RuntimePlatform::LinuxPlayer;

  std::string deviceUniqueIdentifier() override { return uniqueId; }
  NetworkReachability internetReachability() const override {
    return reachability_.value_or(reachability);
  }
  RuntimePlatform platform() const override { return platform_.value_or(runningPlatform); }
};

}  // namespace rt
