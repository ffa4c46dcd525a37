// Screen and window bookkeeping of a scene. The controller records no current screen: the
// panels' own activation is the state.
#include "ui/UIController.h"

#include <utility>

#include "core/Game.h"
#include "runtime/Format.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "ui/DialogBox.h"
#include "runtime/Translator.h"

namespace {
// The runtime has no time scale: the game never changes it, so it always reads 1.
constexpr float kTimeScale = 1.0f;
}  // namespace

void UIController::start() {
  // A stack given by the set-up wins, then one found among the parents, and only then is a new one
  // added to this object. This has to come before the loops below, which hand the stack to every
  // screen and window.
  if (!layers) layers = rt::Handle<UILayerStack>(sceneObject().getComponentInParent<UILayerStack>());
  if (!layers) layers = rt::Handle<UILayerStack>(&sceneObject().addComponent<UILayerStack>());
  for (auto& s : screens)
    if (s) s->setLayers(layers);
  for (auto& w : windows)
    if (w) w->setLayers(layers);
  // The dialog's layers go on the same stack unless the set-up gave it one.
  if (auto* box = DialogBox::instance(); box && !box->layers()) box->setLayers(layers);
  // Comes last so that the panels closed here already have their layer stack.
  InitApp();
}

void UIController::InitApp() {
  HideAllScreens();
  HideAllWindows(true);
}

void UIController::update() {
  if (runtime().input().backKeyReleased()) HandleBack();
}

void UIController::HideAllScreens() {
  // Walks a copy of the list, so a change to `screens` made while a panel closes can't invalidate
  // the loop.
  for (auto& s : std::vector(screens))
    if (s && s->IsActive()) s->CloseScreen(true);
}

void UIController::HideAllWindows(bool forceClose) {
  for (auto& w : std::vector(windows))
    if (w && w->IsActive()) w->CloseWindow(forceClose);
}

// Closes the first active screen it finds and then shows the requested one, so it relies on at
// most one being open; HideAllScreens() closes them all. The close comes before the lookup: an
// unknown `state` still closes the current screen and then logs an error. Asking for the screen
// that is already active closes it and shows it again.
void UIController::ShowScreen(UIScreens state, ScreenTweenCallback beginCallback,
                              ScreenTweenCallback endCallback, bool forceClose) {
  rt::Log::info("ShowScreen " + toString(state));
  for (auto& s : screens)
    if (s && s->IsActive()) {
      s->CloseScreen(forceClose);
      break;
    }
  if (UIScreen* screen = GetScreen(state))
    screen->ShowScreen(std::move(beginCallback), std::move(endCallback));
  else
    rt::Log::error("Error: Did not find the screen " + toString(state));
}

// If no screen matches, nothing happens and `callback` is never called.
void UIController::HideScreen(UIScreens state, ScreenTweenCallback callback) {
  if (UIScreen* screen = GetScreen(state)) screen->CloseScreen(false, std::move(callback));
}

void UIController::ShowWindow(UIWindows type, WindowTweenCallback beginCallback,
                              WindowTweenCallback endCallback, bool forceClose) {
  // Looked up before anything closes so that the log line can name its object. It may be null, in
  // which case the log shows an empty name and the error is reported further down.
  UIWindow* window = GetWindow(type);
  rt::Log::info("ShowWindow " + (window ? window->sceneObject().name() : std::string()) +
                " time scale " + rt::str(kTimeScale));
  for (auto& w : windows)
    if (w && w->IsActive()) {
      // `forceClose` applies to the window being replaced, not to the one about to show.
      w->CloseWindow(forceClose);
      break;
    }
  if (window)
    window->ShowWindow(std::move(beginCallback), std::move(endCallback));
  else
    rt::Log::error("Error: Did not find the window " + toString(type));
}

void UIController::HideWindow(UIWindows windowType, WindowTweenCallback callback) {
  if (UIWindow* window = GetWindow(windowType)) window->CloseWindow(false, std::move(callback));
}

// Empty handles are skipped, and if two screens share a name the first in the list wins.
UIScreen* UIController::GetScreen(UIScreens state) const {
  for (const auto& s : screens)
    if (s && s->screenName() == state) return s.get();
  return nullptr;
}

UIWindow* UIController::GetWindow(UIWindows type) const {
  for (const auto& w : windows)
    if (w && w->type() == type) return w.get();
  return nullptr;
}

// Asks the layer stack, not the windows' own activation as the other methods do. Without a stack,
// as before start() when the set-up gave none, the answer is false.
bool UIController::IsAnyWindowOpen() const {
  const UILayerStack* stack = layers.get();
  return stack && stack->has(UILayerStack::Kind::Window);
}

// More than a query: each call made while offline puts up a dialog, so callers should test their
// cheaper conditions first. It returns without waiting for the player; noInternetCallback runs
// when the dialog reports back, and is not called when the connection is there.
bool UIController::IsConnectedToInternet(std::function<void()> noInternetCallback) {
  if (!Game::isConnectedToInternet()) {
    DialogBox::Show(rt::tr("No Internet"), rt::tr("Please enable Internet \nconnection and try again"), rt::tr("OK"),
                    [cb = std::move(noInternetCallback)](bool, bool) {
                      if (cb) cb();
                    });
  }
  return Game::isConnectedToInternet();
}

void UIController::onEnable() {
  if (!stateRegistry) return;
  // The registry keeps a function that captures `this` and builds the list from the panels'
  // activation when it runs. onDisable() therefore resets both registrations, so that neither is
  // left pointing at a controller that has gone.
  screensSection_ = stateRegistry->provide([this] {
    ScreensState out;
    for (const auto& s : screens)
      if (s && s->IsActive()) out.value.push_back(toString(s->screenName()));
    return out;
  });
  windowsSection_ = stateRegistry->provide([this] {
    WindowsState out;
    for (const auto& w : windows)
      if (w && w->IsActive()) out.value.push_back(toString(w->type()));
    return out;
  });
}

void UIController::onDisable() {
  screensSection_.reset();
  windowsSection_.reset();
}
