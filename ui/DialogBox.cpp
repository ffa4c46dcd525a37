// The dialog facade. The view is made lazily so that a scene pays for the template only
// when something is shown.
#include "ui/DialogBox.h"

#include <utility>

#include "core/ExtensionUtils.h"
#include "runtime/Log.h"
#include "ui/DialogSound.h"

namespace {
std::string textOf(const rt::Handle<rt::TextLabel>& label) { return label ? label->text() : std::string(); }
}  // namespace

void to_json(nlohmann::json& out, const DialogState& d) {
  out = {{"showing", d.showing}, {"title", d.title}, {"body", d.body}};
}
void to_json(nlohmann::json& out, const LoadingState& l) { out = {{"showing", l.showing}, {"text", l.text}}; }
void to_json(nlohmann::json& out, const ToastState& t) { out = {{"showing", t.showing}, {"text", t.text}}; }

void DialogBox::awake() {
  // The instance that awoke last serves the static calls, with or without a registry.
  instance_ = rt::Handle<DialogBox>(this);
  if (!stateRegistry) return;
  // Reads only a view already made: making one would copy the template, and a dump must not
  // change the scene.
  dialogSection_ = stateRegistry->provide([this] {
    const Dialog* v = box_.get();
    // The labels keep their text after hiding, so the flag decides: a hidden dialog reports a
    // default state with empty texts.
    if (!v || !v->showingDialog()) return DialogState{};
    return DialogState{true, textOf(v->layout().title), textOf(v->layout().body)};
  });
  loadingSection_ = stateRegistry->provide([this] {
    const Dialog* v = box_.get();
    if (!v || !v->showingLoading()) return LoadingState{};
    return LoadingState{true, textOf(v->layout().loadingText)};
  });
  toastSection_ = stateRegistry->provide([this] {
    const Dialog* v = box_.get();
    if (!v || !v->showingToast()) return ToastState{};
    return ToastState{true, textOf(v->layout().toastText)};
  });
}

Dialog* DialogBox::messageBox() {
  // The view is made once and then reused. A handler or layer stack set before that was kept here
  // and is handed over now.
  if (!box_ && dialogTemplate_.valid()) {
    rt::SceneObject& copy = dialogTemplate_.instantiate(sceneObject());
    child_ = rt::Handle<rt::SceneObject>(&copy);
    box_ = rt::Handle<Dialog>(copy.getComponent<Dialog>());
    if (box_) {
      box_->backHandler = backHandler_;
      box_->setLayers(layers_);
    }
    if (!box_) {
      rt::Log::error("No message box found");
      copy.destroy();
      child_.reset();
      // Emptying the template makes valid() fail, so later calls return null instead of copying
      // and logging again. Setting a new template allows another try.
      dialogTemplate_ = rt::Prefab();  // no further attempt
    }
  }
  return box_.get();
}

void DialogBox::setBackHandler(std::function<void()> handler) {
  if (!instance_) return;
  // Kept here for a view made later, and passed on directly to one that exists.
  instance_->backHandler_ = handler;
  if (instance_->box_) instance_->box_->backHandler = std::move(handler);
}

void DialogBox::setLayers(rt::Handle<UILayerStack> stack) {
  layers_ = stack;
  if (box_) box_->setLayers(stack);
}

// This may copy the template, so even the queries built on it can create the view; existingView()
// does not.
Dialog* DialogBox::view() { return instance_ ? instance_->messageBox() : nullptr; }

void DialogBox::Show(const std::string& title, const std::string& body, const std::string& ok,
                     Dialog::Callback callback) {
  Show(DialogRequest{.title = title, .body = body, .yes = ok, .callback = std::move(callback)});
}

void DialogBox::Show(const std::string& title, const std::string& body, const std::string& yes,
                     const std::string& no, Dialog::Callback callback) {
  Show(DialogRequest{.title = title, .body = body, .yes = yes, .no = no, .callback = std::move(callback)});
}

void DialogBox::Show(DialogRequest r) {
  // An empty second button text selects the one-button form.
  if (!r.no.empty()) {
    if (showingLoadingScreen()) HideLoadingScreen();
    uisound::playSlide();
    if (instance_) uisound::playSlide();
    Dialog* box = view();
    // The check comes before the callback is assigned, so a dropped request cannot replace the
    // callback of the dialog that is showing.
    if (!box || box->showingDialog()) return;
    box->callback = std::move(r.callback);
    box->Show(r.title, r.body, r.yes, r.no, r.cancelControl, r.destructive);
    return;
  }
  uisound::playSlide();
  if (instance_) uisound::playButtonTap();
  Dialog* box = view();
  if (!box || box->showingDialog()) return;
  box->callback = std::move(r.callback);
  box->Show(r.title, r.body, r.yes, r.autoClose);
  // The timer belongs to this dialog: it must not cancel a later one (or, for a dropped
  // request, the one that was showing).
  if (r.autoClose)
    ExtensionUtils::InvokeDelayed(
        instance_.get(), [inst = instance_, serial = box->dialogSerial()] {
          // The handle is checked because the instance may be gone by the time the delay ends.
          if (inst) inst->HideDialogIfAutoCloseEnabled(serial);
        },
        AUTO_CLOSE_DELAY);
}

void DialogBox::ShowLoadingScreen(const std::string& status, bool /*showNativeAd*/, bool hideLoadingWheel,
                                  bool showCancelButton) {
  Dialog* box = view();
  if (!box) return;
  uisound::playSlide();
  // A repeated request changes just the text: the fade does not restart, and the wheel option of
  // the new call is ignored.
  if (box->showingLoading()) {
    box->UpdateLoadingScreenText(status);
    return;
  }
  // A dialog that was showing ends here without an answer: its callback does not run.
  box->ForceHideDialog();
  box->ShowLoading(status, hideLoadingWheel, showCancelButton);
}

void DialogBox::HideLoadingScreen() {
  if (Dialog* box = view()) box->HideLoading();
}

void DialogBox::ShowToastMessage(const std::string& message, float showDuration) {
  Dialog* box = view();
  if (!box) return;
  uisound::playSlide();
  box->ShowToast(message, showDuration);
}

void DialogBox::CloseDialogWithCancelCallback() {
  Dialog* box = view();
  // The view keeps its callback after running it, so without this check a back key pressed with no
  // dialog up would repeat the last answer.
  if (box && box->showingDialog()) box->CloseDialogWithCancelCallback(false);
}

void DialogBox::ForceCloseDialogWithCancelCallback() {
  if (Dialog* box = view()) box->CloseDialogWithCancelCallback(true);
}

bool DialogBox::showingDialog() {
  Dialog* box = view();
  // Stays true through the fade-out after a button press, so a request made in that half second is
  // dropped.
  return box && box->showingDialog();
}

bool DialogBox::showingLoadingScreen() {
  Dialog* box = view();
  return box && box->showingLoading();
}

void DialogBox::HideDialogIfAutoCloseEnabled(int serial) {
  Dialog* box = messageBox();
  // The serial ties the timer to its own dialog. If dialog 4 is cancelled early and dialog 5 opens
  // within the 2 seconds, the timer carrying 4 finds 5 and does nothing. A dialog already fading
  // out after a cancel is left to finish, since the view ignores a second answer.
  if (box && box->showingDialog() && box->dialogSerial() == serial) box->CloseDialogWithCancelCallback(false);
}
