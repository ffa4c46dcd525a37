/*
 * Owns the services and carries out the steps that touch the whole object tree: starts, updates,
 * app events and destruction. The walks build on roots(), which collectActive() expands into a
 * parent-first list of active objects; the finders, the app events and the update hooks then run
 * over that list. Starting and destroying are deferred: components queue for runStarts(), while
 * destroy requests are only counted until flushDestroyed() searches the scenes for the marked
 * objects. Hooks may change the tree while a walk runs, so the loops work on snapshots and check
 * again before each call.
 */
#include "runtime/Runtime.h"

#include <algorithm>
#include <cassert>

#include "runtime/Camera.h"
#include "runtime/Component.h"
#include "runtime/Device.h"
#include "runtime/Log.h"
#include "runtime/SettingsStore.h"
#include "runtime/Tweener.h"
#include "runtime/UIScaler.h"
#include "runtime/RecordingAudioBackend.h"
#include "runtime/Resources.h"

namespace rt {
namespace {
Runtime* g_current = nullptr;  // the one runtime global; see the header
}

// Members are built in the order the class declares them, so resources_ exists when the audio
// backend takes its copy. That copy is the backend's own: a later setResources() does not change
// it. Sizes of zero or less fall back to 540 by 960.
Runtime::Runtime(RuntimeOptions options)
    : options_(options),
      clock_(options.realTimeClock, options.startTime),
      loop_(*this),
      input_(*this),
      frames_(*this),
      tweener_(std::make_unique<Tweener>()),
      settings_(std::make_unique<SettingsStore>()),
      resources_(std::make_unique<Resources>()),
      audio_(std::make_unique<RecordingAudioBackend>(*resources_)),
      haptics_(std::make_unique<haptics::RecordingHaptics>()),
      scenes_(*this),
      screenWidth_(options.screenWidth > 0 ? options.screenWidth : 540),
      screenHeight_(options.screenHeight > 0 ? options.screenHeight : 960) {
  // Goes through the setter for its range check; a refused value leaves density_ at 1.
  setDensity(options.density);
  assert(!g_current && "only one Runtime may live at a time");
  g_current = this;
}

Runtime::~Runtime() {
  scenes_.unloadAll();  // lifecycle calls still see a working runtime
  g_current = nullptr;
}

// The assert is gone in builds with NDEBUG, so code that may run without a Runtime must use
// currentOrNull().
Runtime& Runtime::current() {
  assert(g_current && "no Runtime exists");
  return *g_current;
}

Runtime* Runtime::currentOrNull() { return g_current; }

Tweener& Runtime::tweener() { return *tweener_; }
// The old object is destroyed at once, so a reference obtained earlier from tweener() dangles
// after a replacement. The other service setters work the same way.
void Runtime::setTweener(std::unique_ptr<Tweener> t) { if (t) tweener_ = std::move(t); }
SettingsStore& Runtime::settings() { return *settings_; }
void Runtime::setSettings(std::unique_ptr<SettingsStore> s) { if (s) settings_ = std::move(s); }
Device& Runtime::device() {
  assert(device_ && "Runtime::device() before setDevice()");
  return *device_;
}
void Runtime::setDevice(std::unique_ptr<Device> d) { if (d) device_ = std::move(d); }
Resources& Runtime::resources() {
  assert(resources_ && "Runtime::resources() before setResources()");
  return *resources_;
}
void Runtime::setResources(std::unique_ptr<Resources> r) { if (r) resources_ = std::move(r); }
AudioBackend& Runtime::audio() {
  assert(audio_ && "Runtime::audio() before setAudio()");
  return *audio_;
}
void Runtime::setAudio(std::unique_ptr<AudioBackend> a) { if (a) audio_ = std::move(a); }
std::mt19937_64& Runtime::random() {
  if (!random_)
    random_.emplace(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return *random_;
}

// The first seed wins: a second call is refused just like one made after random(), so a sequence
// in use is never restarted.
bool Runtime::seedRandom(std::uint64_t seed) {
  if (random_) return false;
  random_.emplace(seed);
  return true;
}

void Runtime::setHaptics(std::unique_ptr<haptics::HapticsService> h) { if (h) haptics_ = std::move(h); }

void Runtime::setScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::error("setScreenSize refused: " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  screenWidth_ = width;
  screenHeight_ = height;
}

void Runtime::setDensity(float d) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(d >= 0.5f && d <= 8.0f)) {
    Log::error("setDensity refused: " + std::to_string(d));
    return;
  }
  density_ = d;
}

void Runtime::roots(std::vector<SceneObject*>& out) const {
  out.clear();
  auto add = [&out](const Scene* scene) {
    if (!scene) return;
    for (auto& r : scene->roots())
      if (r->alive()) out.push_back(r.get());
  };
  add(scenes_.activeScene());
  add(&scenes_.keptScene());
  // Insertion sort: stable, and free of the temporary buffer std::stable_sort allocates.
  auto order = [](SceneObject* o) {
    auto* s = o->getComponent<UIScaler>();
    return s ? s->sortOrder() : 0;
  };
  // The strict comparison leaves equal orders in place, which keeps the active scene ahead of kept
  // objects. Orders 0, 5, 0 become 0, 0, 5, with the two zeros in their former order.
  for (std::size_t i = 1; i < out.size(); ++i)
    for (std::size_t k = i; k > 0 && order(out[k]) < order(out[k - 1]); --k)
      std::swap(out[k], out[k - 1]);
}

// Refills the shared collectRoots_ on each call, so `out` must be a different list.
void Runtime::collectActive(std::vector<SceneObject*>& out) const {
  // Pre-order: each object right before its subtree, so parents come first.
  std::vector<SceneObject*>& rootList = collectRoots_;
  roots(rootList);
  out.clear();
  struct Walker {
    std::vector<SceneObject*>& out;
    void visit(SceneObject* o) {
      // An inactive or dying object cuts off its whole subtree, so checking activeSelf() at each
      // level is enough to prove every ancestor active.
      if (!o->activeSelf() || o->destroyRequested()) return;
      out.push_back(o);
      for (auto& ch : o->children()) visit(ch.get());
    }
  } w{out};
  for (auto* r : rootList) w.visit(r);
}

// Uses its own list, not walk_, so a hook may call this while runOnStarted() is still going
// through walk_.
SceneObject* Runtime::findActive(const std::string& name) const {
  std::vector<SceneObject*> all;
  collectActive(all);
  for (auto* o : all)
    if (o->name() == name) return o;
  return nullptr;
}

std::vector<SceneObject*> Runtime::findAllActive(const std::string& name) const {
  std::vector<SceneObject*> all, named;
  collectActive(all);
  for (auto* o : all)
    if (o->name() == name) named.push_back(o);
  return named;
}

Camera* Runtime::mainCamera() const {
  std::vector<SceneObject*> all;
  collectActive(all);
  for (auto* o : all)
    for (auto& c : o->components())
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->isMain() && cam->isActiveAndEnabled())
        return cam;
  return nullptr;
}

void Runtime::forEachActiveComponent(const std::function<void(Component&)>& fn) {
  std::vector<SceneObject*> all;
  collectActive(all);
  // Handles are collected before the first call, so components added by a callback are not
  // visited, and those that a callback destroys or disables are skipped below.
  std::vector<Handle<Component>> comps;
  for (auto* o : all)
    for (auto& c : o->components()) comps.emplace_back(c.get());
  for (auto& h : comps)
    if (h && h->isActiveAndEnabled()) fn(*h);
}

void Runtime::pauseApp(bool paused) {
  paused_ = paused;
  forEachActiveComponent([paused](Component& c) { c.onApplicationPause(paused); });
}

void Runtime::quitApp() {
  if (quitRequested_) return;
  // Set before the callbacks, so a component that calls quitApp() from its own hook returns at
  // once and each hook runs for one quit only.
  quitRequested_ = true;
  forEachActiveComponent([](Component& c) { c.onApplicationQuit(); });
}

void Runtime::queueStart(Component& c) { startQueue_.emplace_back(&c); }

// Only counts; flushDestroyed() finds the object by its destroyRequested() flag.
void Runtime::queueDestroy(SceneObject&) { ++destroyRequests_; }

void Runtime::runStarts() {
  // Components that become ready during these starts wait for the next frame's start step.
  startBatch_.clear();
  startBatch_.swap(startQueue_);
  for (auto& h : startBatch_) {
    Component* c = h.get();
    // The handle is null when the component has gone since it was queued; started_ catches one
    // queued more than once.
    if (!c || c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // re-queued by its next onEnable
    c->started_ = true;
    c->start();
  }
  startBatch_.clear();
}

void Runtime::runUpdates() { runOnStarted(&Component::update); }

void Runtime::runFixedUpdates() { runOnStarted(&Component::fixedUpdate); }

// A hook must not call runUpdates() or runFixedUpdates(), as they would refill walk_ under this
// loop. Objects created by a hook are not in the list and wait for the next run.
void Runtime::runOnStarted(void (Component::*hook)()) {
  collectActive(walk_);
  for (std::size_t i = 0; i < walk_.size(); ++i) {
    SceneObject* o = walk_[i];
    // Objects are never deleted mid-frame, so the snapshot stays valid; re-check liveness.
    for (std::size_t k = 0; k < o->components().size(); ++k) {
      // Fetched by index, with the size read again each turn, because a hook may add components
      // and so move the vector's storage. A newcomer is passed over until runStarts() has started
      // it.
      Component* c = o->components()[k].get();
      if (c->started_ && c->isActiveAndEnabled()) (c->*hook)();
    }
  }
}

// Requests left after the eighth pass keep the count above zero, so destroyPending() stays true
// and the next flush takes them up.
void Runtime::flushDestroyed() {
  // onDisable/onDestroy may destroy more objects; a few passes settle it.
  for (int pass = 0; pass < 8 && destroyRequests_ > 0; ++pass) {
    // Reset before the teardown, so that requests made by its hooks are counted for the next pass.
    destroyRequests_ = 0;
    std::vector<SceneObject*> doomed;
    struct Finder {
      std::vector<SceneObject*>& out;
      void visit(SceneObject* o) {
        if (o->destroyRequested()) {
          out.push_back(o);  // topmost dying object; its subtree goes with it
          return;
        }
        for (auto& ch : o->children()) visit(ch.get());
      }
    } f{doomed};
    for (Scene* s : {scenes_.activeScene(), &scenes_.keptScene()})
      if (s)
        for (auto& r : s->roots()) f.visit(r.get());
    // All doomed trees are torn down before any is deleted, so a hook in one can still reach
    // objects in another.
    for (SceneObject* o : doomed) o->tearDown();
    for (SceneObject* o : doomed) {
      auto owned = o->detach();  // deleted here, with its subtree
    }
  }
}

}  // namespace rt
