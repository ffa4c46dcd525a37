/*
 * Turns changes of the enabled flag into paired onEnable and onDisable calls, and hands delayed
 * calls, repeating calls and tasks to the runtime's scheduler as step functions. A step's return
 * value decides what follows: a number is the next wait, nullopt ends it. Starting work passes
 * through canSchedule first; stopping and querying ask the current runtime directly and do nothing
 * when there is none.
 */
#include "runtime/Component.h"

#include <cassert>

#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/Scene.h"
#include "runtime/SceneObject.h"

namespace rt {

Component::~Component() = default;

Rect& Component::rect() const { return object_->rect(); }

// The runtime of the scene the object lives in: every scene belongs to one runtime.
Runtime& Component::runtime() const { return object_->scene()->runtime(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && live_ && alive() && object_ && !object_->destroyRequested();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!object_) return;
  if (enabled) {
    if (awoken_ && !live_ && alive() && !object_->deferLifecycle()) {
      // live_ changes before the hook in both directions, so isActiveAndEnabled() called inside
      // onEnable or onDisable already sees the new state. start() is queued only while it has not
      // run yet.
      live_ = true;
      onEnable();
      if (!started_) runtime().queueStart(*this);
    }
  } else if (live_) {
    live_ = false;
    onDisable();
  }
}

namespace {
// Does not look at enabled_, so a disabled component on an active object may still schedule. An
// inactive object logs an error; a missing runtime refuses silently.
bool canSchedule(const Component& c, const std::string& what) {
  if (!c.alive() || !c.sceneObject().activeInHierarchy() || c.sceneObject().destroyRequested()) {
    Log::error(what + " refused: " + c.sceneObject().name() + " is not active");
    return false;
  }
  return Runtime::currentOrNull() != nullptr;
}
}  // namespace

void Component::invoke(float delaySeconds, std::function<void()> fn) {
  invoke(std::string(), delaySeconds, std::move(fn));
}

void Component::invoke(std::string name, float delaySeconds, std::function<void()> fn, PauseMode mode) {
  if (!canSchedule(*this, "invoke " + name)) return;
  Runtime& rt = runtime();
  rt.scheduler().start(*this, std::move(name), rt.clock().time(), delaySeconds,
                       [f = std::move(fn)]() -> std::optional<float> {
                         if (f) f();
                         return std::nullopt;
                       },
                       mode);
}

void Component::invokeRepeating(std::string name, float delaySeconds, float intervalSeconds,
                                std::function<void()> fn) {
  assert(intervalSeconds > 0 && "invokeRepeating needs a positive interval");
  // Covers builds where the assert is compiled out; the negated form refuses NaN as well.
  if (!(intervalSeconds > 0)) {
    Log::error("invokeRepeating " + name + " refused: interval must be positive");
    return;
  }
  if (!canSchedule(*this, "invokeRepeating " + name)) return;
  Runtime& rt = runtime();
  // With delay 2 and interval 0.5, the first run waits 2 s, then each run returns 0.5 as the next
  // wait.
  rt.scheduler().start(*this, std::move(name), rt.clock().time(), delaySeconds,
                       [f = std::move(fn), intervalSeconds]() -> std::optional<float> {
                         if (f) f();
                         return intervalSeconds;
                       });
}

void Component::cancelInvoke(const std::string& name) {
  if (auto* rt = Runtime::currentOrNull()) rt->scheduler().stop(*this, name);
}

void Component::startTask(std::string name, float firstWait, std::function<std::optional<float>()> step,
                          PauseMode mode) {
  if (!canSchedule(*this, "startTask " + name)) return;
  Runtime& rt = runtime();
  rt.scheduler().start(*this, std::move(name), rt.clock().time(), firstWait, std::move(step), mode);
}

// Tasks and delayed calls share their names within a component, so this also drops an invoke() of
// the same name.
void Component::stopTask(const std::string& name) { cancelInvoke(name); }

void Component::stopAllTasks() {
  if (auto* rt = Runtime::currentOrNull()) rt->scheduler().stopAll(*this);
}

bool Component::isInvoking(const std::string& name) const {
  auto* rt = Runtime::currentOrNull();
  return rt && rt->scheduler().has(*this, name);
}

}  // namespace rt
