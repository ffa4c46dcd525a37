// A headless runtime with a controllable network and a recording stand-in for the backend
// manager's side of the profile (what was written, which currency changes were asked, jingles).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "player/AchievementsHandler.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Device.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

// Answers PlayerProfile's questions with fixed or settable values and logs its requests in call
// order. Nothing here changes a balance or a profile, so whatever a test sees change was done by
// the code under test.
struct RecordingServices : rt::Trackable, PlayerProfileServices {
  bool loggedIn = true;
  AchievementsHandler* handler = nullptr;
  std::vector<std::tuple<std::string, std::string, bool>> writes;    // key, value, private
  std::vector<std::pair<int, bool>> currencyChanges;                 // amount, add
  std::vector<std::string> currencyReasons;                           // what paid each change
  int jingles = 0;

  bool ProfileLoggedIn() const override { return loggedIn; }
  void UpdateUserData(const std::string& k, const std::string& v, bool p) override { writes.emplace_back(k, v, p); }
  AchievementsHandler* ProfileAchievements() const override { return handler; }
  // This value, the "u" and the 2 below reappear in the expected compact JSON, so changing one
  // means changing that text.
  int ProfileAvatarIndex() const override { return 3; }
  std::string ProfileAvatarURL() const override { return "u"; }
  int ProfileWinCount() const override { return 2; }
  // The image callbacks run before the call returns, so tests can check their effect on the next
  // line.
  void GetProfileImage(const std::string&, int, ImageCallback cb) override { cb("image"); }
  void GetLocalPlayerProfileImage(ImageCallback cb) override { cb("image"); }
  void ChangeVirtualCurrency(const std::string&, int amount, bool add, const std::string& reason, std::function<void(int)>,
                             std::function<void(const std::string&)>) override {
    // Neither the success nor the error callback is called: the request stays unanswered and the
    // tests see just the local side of the change.
    currencyChanges.emplace_back(amount, add);
    currencyReasons.push_back(reason);
  }
  void PlayCoinJingle() override { ++jingles; }
};

// SetUp and TearDown have to manage PlayerProfile's static state, which outlives a single test.
// The runtime comes first, then the device and default preferences, then a reset profile with the
// services installed, and last the scene that provides the achievements handler.
class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = std::make_unique<rt::Runtime>();
    auto d = std::make_unique<rt::FakeDevice>();
    // The raw pointer is kept because ownership moves to the runtime on the next line; online()
    // may use it only while the runtime lives.
    device = d.get();
    runtime->setDevice(std::move(d));
    PlayerPreference::SetupGamePreferenceOnFirstLaunch();
    PlayerProfile::Reset();
    PlayerProfile::InstallServices(&services, services.lifeToken());
    auto& scene = runtime->scenes();
    scene.registerScene(1, "Test", [this](rt::Scene& s) {
      handler = &s.createObject("Achievements").addComponent<AchievementsHandler>();
    });
    scene.loadScene(1);
    // Has to follow loadScene(), since the handler pointer is filled in by the scene's builder.
    services.handler = handler;
  }
  void TearDown() override {
    // The services object is a member of this fixture, so it is uninstalled before it dies;
    // otherwise the static profile would keep a pointer to a destroyed object.
    PlayerProfile::InstallServices(nullptr, {});
    PlayerProfile::Reset();
    runtime.reset();
  }
  void online(bool on) {
    device->reachability = on ? rt::NetworkReachability::ReachableViaLocalAreaNetwork
                              : rt::NetworkReachability::NotReachable;
  }
  // The writes of `key`, in order.
  std::vector<std::string> written(const std::string& key) const {
    std::vector<std::string> out;
    // The key must match exactly, and the private flag is dropped; a test that cares about privacy
    // has to read services.writes itself.
    for (const auto& [k, v, p] : services.writes)
      if (k == key) out.push_back(v);
    return out;
  }

  std::unique_ptr<rt::Runtime> runtime;
  rt::FakeDevice* device = nullptr;
  RecordingServices services;
  AchievementsHandler* handler = nullptr;
};
