// Shared set-up for the UI shell tests: a headless runtime with a canvas, a fake device whose
// reachability the test sets, and helpers that advance the fixed-frame clock.
#pragma once

#include <memory>

#include "core/Game.h"
#include "runtime/Device.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/UIScaler.h"

namespace uitest {

constexpr float kFrame = 1.0f / 60.0f;

struct UiWorld {
  rt::Runtime runtime;
  rt::FakeDevice* device = nullptr;
  rt::SceneObject* canvas = nullptr;

  UiWorld() {
    Game::tweeningUI = false;
    auto fake = std::make_unique<rt::FakeDevice>();
    device = fake.get();
    runtime.setDevice(std::move(fake));
    canvas = &runtime.scenes().keptScene().createObject("Canvas");
    canvas->addComponent<rt::UIScaler>(rt::Vec2{1080, 1920}, 0.5f);
  }
  ~UiWorld() { Game::tweeningUI = false; }

  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) runtime.step(kFrame);
  }
  // Whole frames covering `seconds` of game time.
  void seconds(double s) { runtime.advance(s); }
  void setOnline(bool online) {
    device->reachability = online ? rt::NetworkReachability::ReachableViaLocalAreaNetwork
                                  : rt::NetworkReachability::NotReachable;
  }
};

}  // namespace uitest
