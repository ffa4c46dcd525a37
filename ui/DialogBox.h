// DialogBox: the static facade every message to the player goes through. A component placed
// once in the scene; the live instance copies its dialog template on first use and forwards to
// that copy's Dialog view.
//
// Only one dialog at a time: a request while one shows is dropped and its callback never runs
// (chain the next dialog from the callback, or check showingDialog() first). Without an
// instance, or with a template that lacks a Dialog, every call does nothing (the two Show
// forms still play their first effect). The live instance provides the STATE sections
// "dialog", "loading" and "toast": what its view shows (nothing before the view is made).
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "core/StateRegistry.h"
#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/Prefab.h"
#include "runtime/SceneObject.h"
#include "ui/Dialog.h"

// STATE "dialog", "loading" and "toast": the view's three layers; texts are empty while their
// layer is not showing.
struct DialogState {
  static constexpr const char* kName = "dialog";
  bool showing = false;
  std::string title, body;
};
void to_json(nlohmann::json& out, const DialogState& d);
struct LoadingState {
  static constexpr const char* kName = "loading";
  bool showing = false;
  std::string text;
};
void to_json(nlohmann::json& out, const LoadingState& l);
struct ToastState {
  static constexpr const char* kName = "toast";
  bool showing = false;
  std::string text;
};
void to_json(nlohmann::json& out, const ToastState& t);

// One dialog request. Fields left out keep their defaults: a one-button "OK" message that
// stays until it is answered.
// (The explicit {} let a designated initializer leave a field out without a -Wextra warning.)
struct DialogRequest {
  std::string title{};
  std::string body{};
  std::string yes = "OK";  // the first (or only) button
  std::string no{};        // the second button; empty: a one-button dialog
  // Two-button dialogs only: the corner cancel control, answering (false, true).
  bool cancelControl = false;
  // One-button dialogs only: the button is hidden and the dialog cancels itself
  // AUTO_CLOSE_DELAY seconds later (a dropped request sets no timer).
  bool autoClose = false;
  // Two-button dialogs only: the first button does something that cannot be undone (quit,
  // restart): it takes the destructive style and the second, safe choice is the default
  // (Enter, the first key focus).
  bool destructive = false;
  Dialog::Callback callback{};  // (response, didCancel); may be empty
};

class DialogBox : public rt::Component {
 public:
  static constexpr float AUTO_CLOSE_DELAY = 2.0f;

  DialogBox() = default;
  explicit DialogBox(rt::Prefab dialogTemplate) : dialogTemplate_(std::move(dialogTemplate)) {}

  void setDialogTemplate(rt::Prefab dialogTemplate) { dialogTemplate_ = std::move(dialogTemplate); }
  // Set-up: the STATE record the live instance provides its sections to; none: nowhere.
  state::Registry* stateRegistry = nullptr;
  const rt::Prefab& dialogTemplate() const { return dialogTemplate_; }

  // Shows `request`. A two-button dialog hides the loading overlay first.
  static void Show(DialogRequest request);
  // The plain forms: a one-button and a two-button dialog with nothing else asked.
  static void Show(const std::string& title, const std::string& body, const std::string& ok,
                   Dialog::Callback callback);
  static void Show(const std::string& title, const std::string& body, const std::string& yes,
                   const std::string& no, Dialog::Callback callback);
  // Hides any dialog at once (without its callback) and shows the overlay; when the overlay
  // already shows, only its text changes.
  static void ShowLoadingScreen(const std::string& status, bool showNativeAd = false,
                                bool hideLoadingWheel = false, bool showCancelButton = false);
  static void HideLoadingScreen();
  // Replaces the toast's text, restarts its fade-in and its timer.
  static void ShowToastMessage(const std::string& message, float showDuration = 3.0f);
  // The back key's path: (false, true) at once, then a fade-out. Nothing without a dialog.
  static void CloseDialogWithCancelCallback();
  static void ForceCloseDialogWithCancelCallback();

  // Where the loading overlay's cancel control goes (the game scene controller's HandleBack);
  // kept for the view when it is made later. Nothing without an instance.
  static void setBackHandler(std::function<void()> handler);

  static bool showingDialog();
  static bool showingLoadingScreen();

  // The layer stack the view's layers go on (see Dialog::layers); kept for the view when it is
  // made later.
  void setLayers(rt::Handle<UILayerStack> stack);
  UILayerStack* layers() const { return layers_.get(); }

  // The live instance (null when none) and its view (null until first use or without one).
  static DialogBox* instance() { return instance_.get(); }
  static Dialog* view();
  // The view if it was already made; never copies the template.
  static Dialog* existingView() { return instance_ ? instance_->box_.get() : nullptr; }

  void awake() override;

 private:
  // Copies the template on first use; null when there is none or it has no Dialog.
  Dialog* messageBox();
  // The auto-close timer's target: cancels the dialog if it is still the one shown as `serial`.
  void HideDialogIfAutoCloseEnabled(int serial);

  static inline rt::Handle<DialogBox> instance_;
  rt::Prefab dialogTemplate_;
  std::function<void()> backHandler_;
  rt::Handle<UILayerStack> layers_;
  rt::Handle<rt::SceneObject> child_;
  rt::Handle<Dialog> box_;
  state::Registration dialogSection_, loadingSection_, toastSection_;
};
