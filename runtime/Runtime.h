// Runtime: the one context object of the game runtime. It owns the clock, the frame loop, the
// dispatcher, input, the scheduler, the paused state, the scene manager, the frame demand, the
// translator, the tweener, the settings store, the device, resources, the audio backend, the
// haptics service and the screen size.
//
// Runtime::current() is the only process-wide global of the runtime layer: it is set while a
// Runtime lives (one at a time; tests create one per test) and serves code whose state is
// static by design (static preferences and facades). Components reach the runtime of their own
// scene through runtime(), not through current().
// The service objects are owned through unique_ptr and replaceable (tests, platform set-up).
// Main thread only, apart from dispatcher().post().
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/AudioBackend.h"
#include "runtime/Clock.h"
#include "runtime/Dispatcher.h"
#include "runtime/DrawList.h"
#include "runtime/FrameDemand.h"
#include "runtime/FrameLoop.h"
#include "runtime/Haptics.h"
#include "runtime/Input.h"
#include "runtime/PauseState.h"
#include "runtime/SceneManager.h"
#include "runtime/Scheduler.h"
#include "runtime/Translator.h"

namespace rt {

class Tweener;
class SettingsStore;
class Device;
class Resources;
class Camera;
class Component;

struct RuntimeOptions {
  int screenWidth = 540;
  int screenHeight = 960;
  float density = 1;  // screen pixels per density-independent unit
  bool realTimeClock = false;  // true in a window: now() reads the system clock
  std::chrono::system_clock::time_point startTime = std::chrono::system_clock::now();
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // REQUIRES: a Runtime exists.
  static Runtime& current();
  static Runtime* currentOrNull();

  Clock& clock() { return clock_; }
  FrameLoop& loop() { return loop_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  Input& input() { return input_; }
  Scheduler& scheduler() { return scheduler_; }
  // The game's paused state (the player's pause, a cover), which the scheduler and the tweener
  // honour for what is Pausable. Not the app's pause (pauseApp).
  PauseState& pauseState() { return pauseState_; }
  const PauseState& pauseState() const { return pauseState_; }
  SceneManager& scenes() { return scenes_; }
  FrameDemand& frames() { return frames_; }
  // The player's language (English until the scene set-up loads catalogues and picks one).
  Translator& translator() { return translator_; }
  const Translator& translator() const { return translator_; }

  // Service objects; defaults: a Tweener, an in-memory SettingsStore, Resources at the found
  // asset root and a RecordingAudioBackend. The device has no default (it needs the data
  // directory). REQUIRES (getters): the service is set; setters ignore null.
  Tweener& tweener();
  void setTweener(std::unique_ptr<Tweener> tweener);
  SettingsStore& settings();
  void setSettings(std::unique_ptr<SettingsStore> settings);
  Device& device();
  bool hasDevice() const { return device_ != nullptr; }
  void setDevice(std::unique_ptr<Device> device);
  Resources& resources();
  bool hasResources() const { return resources_ != nullptr; }
  void setResources(std::unique_ptr<Resources> resources);
  AudioBackend& audio();
  bool hasAudio() const { return audio_ != nullptr; }
  void setAudio(std::unique_ptr<AudioBackend> audio);
  // The run's one random source: seeded from the system clock on first use, unless seedRandom
  // came first (reproducible runs).
  std::mt19937_64& random();
  // False, seeding nothing, once the source is in use.
  bool seedRandom(std::uint64_t seed);
  // A RecordingHaptics until the platform set-up installs the device's service.
  haptics::HapticsService& haptics() { return *haptics_; }
  void setHaptics(std::unique_ptr<haptics::HapticsService> service);

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  // REQUIRES: both > 0 (others are refused with an error log).
  void setScreenSize(int width, int height);
  // Screen pixels per density-independent unit (a desktop display's DPI over 96, a browser's
  // device pixel ratio): what sizes meant for a finger or an eye are measured in.
  float density() const { return density_; }
  // REQUIRES: 0.5 <= d <= 8 (others are refused with an error log).
  void setDensity(float d);

  // --- frame loop shortcuts ---
  void step(float dt) { loop_.step(dt); }
  int advance(double seconds) { return loop_.advance(seconds); }

  // --- app events ---
  // Calls onApplicationPause(paused) / onApplicationQuit() on every active, enabled component.
  void pauseApp(bool paused);
  void quitApp();
  bool quitRequested() const { return quitRequested_; }
  bool paused() const { return paused_; }

  // --- scene queries ---
  // Root objects of every scene, in draw order (UIScaler sortOrder, then active scene before
  // kept objects, then sibling order).
  void roots(std::vector<SceneObject*>& out) const;
  // First active object with that name (depth-first over roots()), or null.
  SceneObject* findActive(const std::string& name) const;
  // Every active object with that name, in the same order.
  std::vector<SceneObject*> findAllActive(const std::string& name) const;
  Camera* mainCamera() const;

  // Walks every active object of every scene parent first (snapshot, safe against changes).
  void forEachActiveComponent(const std::function<void(Component&)>& fn);

  // Scratch list for UI walks (draw list, hit tests); reused so frames do not allocate.
  std::vector<SceneObject*>& scratchRoots() { return rootsScratch_; }

  // Frame loop internals.
  void runStarts();
  void runUpdates();
  void runFixedUpdates();
  void flushDestroyed();
  void queueStart(Component& c);
  void queueDestroy(SceneObject& o);
  bool destroyPending() const { return destroyRequests_ > 0; }
  bool startsPending() const { return !startQueue_.empty(); }

 private:
  void collectActive(std::vector<SceneObject*>& out) const;
  // Calls the hook on every started, active and enabled component, parents first.
  void runOnStarted(void (Component::*hook)());

  RuntimeOptions options_;
  Clock clock_;
  Dispatcher dispatcher_;
  Scheduler scheduler_;
  PauseState pauseState_;
  FrameLoop loop_;
  Input input_;
  FrameDemand frames_;
  Translator translator_;
  std::unique_ptr<Tweener> tweener_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<AudioBackend> audio_;
  std::unique_ptr<haptics::HapticsService> haptics_;
  std::optional<std::mt19937_64> random_;
  SceneManager scenes_;  // last: its objects may reach the services while torn down
  int screenWidth_, screenHeight_;
  float density_ = 1;
  bool quitRequested_ = false;
  bool paused_ = false;
  std::vector<Handle<Component>> startQueue_;
  std::vector<Handle<Component>> startBatch_;
  int destroyRequests_ = 0;  // destroy() calls since the last flush
  std::vector<SceneObject*> rootsScratch_;
  mutable std::vector<SceneObject*> walk_;
  mutable std::vector<SceneObject*> collectRoots_;  // reused pre-order snapshot of active objects
};

}  // namespace rt
