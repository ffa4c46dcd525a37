// Shared fixtures for runtime tests: a component that records its lifecycle calls and a
// scratch directory per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "tests/support/TestDir.h"
#include "runtime/SceneObject.h"

namespace rt::test {

// Appends "<tag>.<hook>" to a shared journal for every lifecycle call.
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>& journal, std::string tag)
      : journal_(journal), tag_(std::move(tag)) {}
  void awake() override { log("awake"); }
  void onEnable() override { log("enable"); }
  void start() override { log("start"); }
  void update() override { log("update"); }
  void fixedUpdate() override { ++fixedSteps; }
  void onDisable() override { log("disable"); }
  void onDestroy() override { log("destroy"); }
  void onApplicationPause(bool paused) override { log(paused ? "pause" : "resume"); }
  void onApplicationQuit() override { log("quit"); }
  int fixedSteps = 0;

 private:
  void log(const char* hook) { journal_.push_back(tag_ + "." + hook); }
  std::vector<std::string>& journal_;
  std::string tag_;
};

// Entries of the journal that end with `.hook`, in order.
inline std::vector<std::string> only(const std::vector<std::string>& journal,
                                     const std::string& hook) {
  std::vector<std::string> out;
  for (const auto& e : journal)
    if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0 &&
        e[e.size() - hook.size() - 1] == '.')
      out.push_back(e);
  return out;
}

// "<temp>/<prefix>_<pid>_<test name>", removed so that the test starts without it.
using testsupport::freshTestDir;

}  // namespace rt::test
