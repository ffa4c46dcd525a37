// Component: behaviour attached to a SceneObject, called by the runtime through lifecycle hooks.
//
// Lifecycle (fixed order; parent before children, components in the order they were added):
//   awake()     once, the first time the object is active in the hierarchy. An object created
//               inactive does not awake until it is activated; its components' own methods may
//               still be called before that (they must not rely on awake having run).
//   onEnable()  each time the component becomes active and enabled (right after awake the
//               first time).
//   start()     once, before the first frame update in which the component is active and
//               enabled. In a loaded scene every awake/onEnable runs before any start.
//   update()    every frame; fixedUpdate() every physics step (fixed 0.02 s).
//   onDisable() when the component or its object stops being active and enabled; deactivation
//               walks children first.
//   onDestroy() once, at the end of the frame in which destroy() was asked, if it had awoken.
// onApplicationPause(paused) and onApplicationQuit() reach every active and enabled component.
//
// Scheduler: delayed calls, repeating calls and named tasks belong to the component and are
// dropped when its object is deactivated or destroyed (not when only the component is
// disabled). Times are seconds of the game clock. Starting one on a component whose object is
// not active in the hierarchy is refused with an error log. Under a pause (PauseState) those of
// a Pausable object wait, unless started as Always. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/Handle.h"
#include "runtime/PauseMode.h"

namespace rt {

class SceneObject;
class Rect;
class Runtime;

class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override;

  // Lifecycle hooks, see the file comment.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onApplicationQuit() {}

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, object active in the hierarchy and not being destroyed.
  bool isActiveAndEnabled() const;
  bool hasAwoken() const { return awoken_; }
  bool hasStarted() const { return started_; }

  SceneObject& sceneObject() const { return *object_; }
  Rect& rect() const;
  // The runtime whose scene holds the object.
  Runtime& runtime() const;

  // Runs fn once after delaySeconds (0 = in this frame's scheduler step or the next one).
  void invoke(float delaySeconds, std::function<void()> fn);
  // Same, under a name that cancelInvoke(name) and isInvoking(name) refer to; `mode` says how
  // the call behaves while the game is paused (Inherit: as this object).
  void invoke(std::string name, float delaySeconds, std::function<void()> fn,
              PauseMode mode = PauseMode::Inherit);
  // Runs fn after delaySeconds and then every intervalSeconds until cancelled.
  // REQUIRES: intervalSeconds > 0.
  void invokeRepeating(std::string name, float delaySeconds, float intervalSeconds,
                       std::function<void()> fn);
  void cancelInvoke(const std::string& name);
  // A named task: waits firstWait, then calls step; step returns the next wait in seconds or
  // std::nullopt to finish. A wait of 0 runs the step again on the next frame.
  void startTask(std::string name, float firstWait, std::function<std::optional<float>()> step,
                 PauseMode mode = PauseMode::Inherit);
  void stopTask(const std::string& name);
  // Drops every delayed call, repeating call and task of this component.
  void stopAllTasks();
  // True while a call or task of that name is pending.
  bool isInvoking(const std::string& name) const;

 private:
  friend class SceneObject;
  friend class Runtime;

  SceneObject* object_ = nullptr;  // owner; set before awake, valid for the component's life
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;       // onEnable ran and onDisable has not yet
  bool destroyed_ = false;  // onDestroy ran
};

}  // namespace rt
