/*
 * Checks the two device implementations. SystemDevice keeps an installation id in a "device-id"
 * file under the directory it is given and asks the operating system for the rest, unless an
 * override is set. FakeDevice answers from values the test supplies. Requests such as vibrate,
 * open URL and quit are counted or stored first and also passed to a hook if one is installed. The
 * tests that need the id file work in a scratch directory of their own.
 */
#include "runtime/Device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/Log.h"
#include "RuntimeTestSupport.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// Lower case only, so an id that was not normalised fails here. The length check also rejects an
// empty id.
bool isHexId(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class DeviceTest : public ::testing::Test {
 protected:
  // Some tests provoke errors on purpose, so echoing is off while they run. The setting is static
  // and TearDown must turn it back on for other tests.
  void SetUp() override {
    dir_ = test::freshTestDir("device");
    Log::setEchoToStderr(false);
  }
  void TearDown() override {
    Log::setEchoToStderr(true);
    // Does nothing if the test never created the directory.
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(DeviceTest, InstallationIdIsMadeOnceAndSharedByLaterInstances) {
  std::string first = SystemDevice(dir_.string()).deviceUniqueIdentifier();
  EXPECT_TRUE(isHexId(first)) << first;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "device-id"));
  // The first instance was a temporary and is already gone, so the id has to come back from the
  // file.
  SystemDevice again(dir_.string());
  EXPECT_EQ(again.deviceUniqueIdentifier(), first);

  std::string other = SystemDevice((dir_ / "other").string()).deviceUniqueIdentifier();
  EXPECT_TRUE(isHexId(other));
  EXPECT_NE(other, first);
}

TEST_F(DeviceTest, UnreadableIdFileGivesOneErrorAndAnIdForThisRun) {
  // With a directory in its place, the id can be neither read from nor written to that path.
  fs::create_directories(dir_ / "device-id");  // not a file
  LogCapture log;
  SystemDevice device(dir_.string());
  std::string id = device.deviceUniqueIdentifier();
  EXPECT_TRUE(isHexId(id));
  EXPECT_EQ(device.deviceUniqueIdentifier(), id);
  // One line for both calls: the second returns the remembered id without trying the file again.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(fs::is_directory(dir_ / "device-id"));
}

TEST_F(DeviceTest, IdFileIsReadTolerantlyAndGarbageIsReplacedForGood) {
  fs::create_directories(dir_);
  { std::ofstream(dir_ / "device-id") << "  0123456789ABCDEF0123456789abcdef\n"; }
  // The spaces and newline are trimmed and ABCDEF becomes lower case. The braces above closed the
  // file before this read.
  EXPECT_EQ(SystemDevice(dir_.string()).deviceUniqueIdentifier(), "0123456789abcdef0123456789abcdef");

  { std::ofstream(dir_ / "device-id") << "not an id"; }
  LogCapture log;
  std::string fresh = SystemDevice(dir_.string()).deviceUniqueIdentifier();
  EXPECT_TRUE(isHexId(fresh));
  EXPECT_EQ(SystemDevice(dir_.string()).deviceUniqueIdentifier(), fresh);
  // Replacing the garbage logs once. The second instance finds a valid id and adds nothing.
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(DeviceTest, OverridesWinOverTheOperatingSystem) {
  SystemDevice device(dir_.string());
  // Compared with a fresh probe, since the network state of the test machine is not known
  // beforehand.
  EXPECT_EQ(device.internetReachability(), SystemDevice::probeReachability());
  for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                 NetworkReachability::ReachableViaLocalAreaNetwork}) {
    device.setReachabilityOverride(r);
    EXPECT_EQ(device.internetReachability(), r);
  }
  // An empty optional lifts the override, and the operating system's answer counts again.
  device.setReachabilityOverride(std::nullopt);
  EXPECT_EQ(device.internetReachability(), SystemDevice::probeReachability());

  EXPECT_EQ(device.platform(), RuntimePlatform::LinuxPlayer);
  device.setPlatformOverride(RuntimePlatform::Android);
  EXPECT_EQ(device.platform(), RuntimePlatform::Android);

  FakeDevice fake;
  fake.reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
  EXPECT_EQ(fake.internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
  // An override also wins over the fake's own field.
  fake.setReachabilityOverride(NetworkReachability::NotReachable);
  EXPECT_EQ(fake.internetReachability(), NetworkReachability::NotReachable);
}

TEST_F(DeviceTest, RequestsAreRecordedAndForwardedToTheHooks) {
  FakeDevice device;
  EXPECT_EQ(device.accelerometer(), (Vec3{0, 0, -1}));
  device.setAccelerometerSource([] { return Vec3{0.1f, 0, -0.99f}; });
  EXPECT_EQ(device.accelerometer(), (Vec3{0.1f, 0, -0.99f}));

  device.vibrate();  // no hook yet: still recorded
  int rumbles = 0;
  std::string opened;
  bool quitHook = false;
  device.setHapticsHook([&] { ++rumbles; });
  device.setOpenURLHook([&](const std::string& url) { opened = url; });
  device.setQuitHook([&] { quitHook = true; });
  device.vibrate();
  device.openURL("mailto:?subject=Hi");
  EXPECT_FALSE(device.quitRequested());
  device.quit();

  EXPECT_EQ(device.vibrateCount(), 2);
  // The hook was installed after the first of the two vibrate() calls, so it saw just one.
  EXPECT_EQ(rumbles, 1);
  EXPECT_EQ(opened, "mailto:?subject=Hi");
  EXPECT_EQ(device.openedURLs().size(), 1u);
  EXPECT_TRUE(device.quitRequested());
  EXPECT_TRUE(quitHook);
}

}  // namespace
}  // namespace rt
