// The installation id is 16 bytes from the OS random source, kept as 32 lowercase hex digits in
// its own file so that wiping the settings store (a first launch does) keeps the identity the
// game backend knows this device by. The file is written to a temporary name and renamed, so a
// crash never leaves half an id. Reachability reads the interface list on every call: it is
// cheap and the network may come and go while the game runs.
#include "runtime/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "runtime/Log.h"

namespace rt {
namespace fs = std::filesystem;
namespace {

std::string randomId() {
  std::random_device source;  // the OS entropy source
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = source();
    for (int n = 0; n < 8; ++n) id += hex[(word >> (28 - 4 * n)) & 0xF];
  }
  return id;
}

// Trims whitespace and lowercases; empty when the text is not 32 hex digits.
std::string normalisedId(const std::string& text) {
  std::string id;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return id.size() == 32 ? id : std::string();
}

bool writeAtomically(const fs::path& file, const std::string& text) {
  fs::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!(out << text << '\n') || !out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

}  // namespace

void Device::vibrate() {
  ++vibrateCount_;
  if (haptics_) haptics_();
}

void Device::openURL(const std::string& url) {
  openedURLs_.push_back(url);
  if (openURL_) openURL_(url);
}

void Device::speak(const std::string& text) {
  constexpr std::size_t kKept = 32;
  if (spoken_.size() == kKept) spoken_.erase(spoken_.begin());
  spoken_.push_back(text);
  ++spokenCount_;
  if (speechHook_) speechHook_(text);
}

void Device::quit() {
  quitRequested_ = true;
  if (quitHook_) quitHook_();
}

SystemDevice::SystemDevice(std::string dataDir) : dataDir_(std::move(dataDir)) {}

std::string SystemDevice::deviceUniqueIdentifier() {
  if (!id_.empty()) return id_;
  if (dataDir_.empty()) return id_ = randomId();

  fs::path file = fs::path(dataDir_) / "device-id";
  std::error_code ec;
  auto status = fs::status(file, ec);
  if (fs::exists(status)) {
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (fs::is_regular_file(status) && in && std::getline(in, text, '\0')) {
      id_ = normalisedId(text);
      if (!id_.empty()) return id_;
      // Not an id at all: nothing is recoverable from it, so a fresh id replaces it and stays.
      Log::error("Device: " + file.string() + " holds no valid device id; a new one replaces it");
    } else {
      Log::error("Device: cannot read the device id in " + file.string() +
                 "; using an id for this run only");
      return id_ = randomId();
    }
  }
  id_ = randomId();
  fs::create_directories(dataDir_, ec);
  if (!writeAtomically(file, id_))
    Log::error("Device: cannot write the device id to " + file.string() +
               "; using an id for this run only");
  return id_;
}

NetworkReachability SystemDevice::internetReachability() const {
  return reachability_ ? *reachability_ : probeReachability();
}

RuntimePlatform SystemDevice::platform() const { return platform_.value_or(buildPlatform()); }

RuntimePlatform SystemDevice::buildPlatform() {
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(__APPLE__) && defined(__ENVIRONMENT_IPHONE_OS_VERSION_MIN_REQUIRED__)
  return RuntimePlatform::IPhonePlayer;
#elif defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#else
  return RuntimePlatform::LinuxPlayer;
#endif
}

NetworkReachability SystemDevice::probeReachability() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool found = false;
  for (ifaddrs* it = list; it && !found; it = it->ifa_next) {
    if (!it->ifa_addr || !(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
    int family = it->ifa_addr->sa_family;
    found = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return found ? NetworkReachability::ReachableViaLocalAreaNetwork
               : NetworkReachability::NotReachable;
}

}  // namespace rt
