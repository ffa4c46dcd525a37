// The dialog view: the three layers, their fades and the answer rules.
#include "ui/Dialog.h"

#include <cmath>
#include <utility>
#include <vector>

#include "runtime/Format.h"
#include "runtime/Image.h"
#include "ui/DefaultButton.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "ui/DialogSound.h"
#include "runtime/TextInput.h"
#include "runtime/UIWalk.h"
#include "ui/UILayers.h"

namespace {
// Titles are shown upper-cased; only ASCII letters change, other text stays as written.
std::string upperCased(std::string text) {
  // A byte outside a-z, including each byte of a multi-byte UTF-8 character, passes through
  // unchanged. For example 'b' (98) becomes 98 - 97 + 65 = 66, which is 'B'.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void setText(const rt::Handle<rt::TextLabel>& label, const std::string& text) {
  if (label) label->setText(text);
}
}  // namespace

void Dialog::awake() {
  // The old subscriptions go first, so that awaking again does not leave a button bound twice. OK
  // and yes share one handler, since both answer true.
  buttonSubscriptions_.clear();
  if (layout_.okButton) buttonSubscriptions_.push_back(layout_.okButton->onClick.add([this] { OnButtonYes(); }));
  if (layout_.yesButton) buttonSubscriptions_.push_back(layout_.yesButton->onClick.add([this] { OnButtonYes(); }));
  if (layout_.noButton) buttonSubscriptions_.push_back(layout_.noButton->onClick.add([this] { OnButtonNo(); }));
  // The template's bindings of the two cancel controls: the dialog's takes the cancel path,
  // the overlay's goes to the scene's back-key handler.
  auto bind = [this](const rt::Handle<rt::SceneObject>& control, std::function<void()> fn) {
    if (auto* b = control ? control->getComponent<rt::Button>() : nullptr)
      buttonSubscriptions_.push_back(b->onClick.add(std::move(fn)));
  };
  bind(layout_.cancelButton, [this] { CloseDialogWithCancelCallback(false); });
  bind(layout_.cancelLoadingButton, [this] { CancelLoadingScren(); });
}

// A null handle is skipped, so a template may leave parts out.
void Dialog::setActive(const rt::Handle<rt::SceneObject>& object, bool active) {
  if (object) object->setActive(active);
}

// The start alpha is applied here and not at the tween's first step, so the layer does not show
// its old alpha until then. `begin` runs when the tween starts and `end` only when it finishes:
// cancelling the slot drops the earlier fade together with its `end`. `mirror` is written on later
// frames, so it must point to something that lives as long as the tween, such as a member.
void Dialog::fadeLayer(rt::TweenHandle& slot, const rt::Handle<rt::AlphaGroup>& group, float from,
                       float to, std::function<void()> begin, std::function<void()> end, float* mirror) {
  if (mirror) *mirror = from;
  slot.cancel();
  if (group) group->setAlpha(from);
  slot = runtime()
             .tweener()
             .to<float>(this, from, to, TWEENSPEED,
                        [group, mirror](const float& a) {
                          if (mirror) *mirror = a;
                          if (group) group->setAlpha(a);
                        })
             .onBegin(std::move(begin))
             .onEnd(std::move(end));
}

// Each of the three is its own layer: the object its fade dims.
const rt::SceneObject* Dialog::layerObject(UILayerStack::Kind kind) const {
  const rt::Handle<rt::AlphaGroup>& group = kind == UILayerStack::Kind::Dialog    ? layout_.dialogAlpha
                                            : kind == UILayerStack::Kind::Loading ? layout_.overlayAlpha
                                                                                  : layout_.toastAlpha;
  // Without an alpha group the dialog's own object stands in, so the layer still has a key on the
  // stack. The same key must come back when the layer is taken off.
  return group ? &group->sceneObject() : &sceneObject();
}

// `showing` is the caller's member flag. It is set even when there is no stack, which lets
// setLayers put the showing layers on a stack that arrives later.
void Dialog::mark(UILayerStack::Kind kind, bool& showing, bool up) {
  showing = up;
  if (auto* stack = layers_.get()) stack->set(kind, layerObject(kind), up);
}

void Dialog::setLayers(rt::Handle<UILayerStack> stack) {
  using Kind = UILayerStack::Kind;
  if (stack.get() == layers_.get()) return;
  // The first pass takes the three layers off the old stack; the second switches to the new one
  // and puts on those whose flag is set. With only the toast up, the old stack gets three removals
  // and the new one gets just the toast.
  for (bool up : {false, true}) {
    if (up) layers_ = stack;
    if (auto* s = layers_.get()) {
      s->set(Kind::Dialog, layerObject(Kind::Dialog), up && showingDialog_);
      s->set(Kind::Loading, layerObject(Kind::Loading), up && showingLoading_);
      s->set(Kind::Toast, layerObject(Kind::Toast), up && showingToast_);
    }
  }
}

void Dialog::Show(const std::string& titleText, const std::string& bodyText, const std::string& okText,
                  bool autoClose) {
  // This must come first: it drops pending fades whose end would hide the new dialog, clears
  // answered_ so the new dialog can be answered, and turns off the buttons of the other form.
  ForceHideDialog();
  mark(UILayerStack::Kind::Dialog, showingDialog_, true);
  ++dialogSerial_;
  setActive(layout_.cancelButton, false);
  // An auto-closing dialog has no button; the timer set in DialogBox::Show ends it.
  setActive(layout_.okButton, !autoClose);
  rt::Log::info("Show " + titleText + " " + bodyText + " " + okText + " autoClose? " + rt::str(autoClose));
  setText(layout_.title, upperCased(titleText));
  setText(layout_.body, bodyText);
  setText(layout_.okButtonText, okText);
  fadeLayer(dialogFade_, layout_.dialogAlpha, 0, 1, [this] { setActive(layout_.dialogPanel, true); }, {});
}

void Dialog::Show(const std::string& titleText, const std::string& bodyText, const std::string& yesText,
                  const std::string& noText, bool showCancelButton, bool destructive) {
  ForceHideDialog();
  // The style is set on each two-button request, because the buttons are reused and would
  // otherwise keep the colours of the previous dialog.
  styleAnswers(destructive);
  mark(UILayerStack::Kind::Dialog, showingDialog_, true);
  ++dialogSerial_;
  setActive(layout_.cancelButton, showCancelButton);
  setActive(layout_.dialogPanel, true);
  setActive(layout_.yesButton, true);
  setActive(layout_.noButton, true);
  setText(layout_.title, upperCased(titleText));
  setText(layout_.body, bodyText);
  setText(layout_.yesButtonText, yesText);
  setText(layout_.noButtonText, noText);
  fadeLayer(dialogFade_, layout_.dialogAlpha, 0, 1, [this] { setActive(layout_.dialogPanel, true); }, {});
}

void Dialog::styleAnswers(bool destructive) {
  auto* yes = layout_.yesButton ? layout_.yesButton->sceneObject().getComponent<rt::Image>() : nullptr;
  auto* no = layout_.noButton ? layout_.noButton->sceneObject().getComponent<rt::Image>() : nullptr;
  if (!yes || !no) return;
  // The tints are read once, before the first recolouring. Read again after a destructive dialog,
  // the swapped colours would be taken for the buttons' own, and an ordinary dialog could not get
  // them back.
  if (!answerColors_) answerColors_ = {yes->color(), no->color()};
  yes->setColor(destructive ? answerColors_->second : answerColors_->first);
  no->setColor(destructive ? answerColors_->first : answerColors_->second);
  // The two marks are set opposite to each other, so that Enter has one default button: yes
  // normally, no when the action is destructive.
  if (auto* d = layout_.yesButton->sceneObject().getComponent<DefaultButton>()) d->setEnabled(!destructive);
  if (auto* d = layout_.noButton->sceneObject().getComponent<DefaultButton>()) d->setEnabled(destructive);
}

void Dialog::OnButtonYes() {
  if (answered_) return;  // a second tap during the fade-out must not answer twice
  answered_ = true;
  uisound::playSlide();
  // The answer is delivered when the fade ends, TWEENSPEED (0.5) seconds after the tap. Until then
  // showingDialog_ stays true and answered_ blocks further answers.
  fadeLayer(dialogFade_, layout_.dialogAlpha, 1, 0, {}, [this] { ButtonCallback(true); });
}

void Dialog::OnButtonNo() {
  if (answered_) return;
  answered_ = true;
  uisound::playSlide();
  fadeLayer(dialogFade_, layout_.dialogAlpha, 1, 0, {}, [this] { ButtonCallback(false); });
}

void Dialog::ButtonCallback(bool yes) {
  // Hiding also clears showingDialog_, without which DialogBox::Show would drop a dialog requested
  // from the callback.
  ForceHideDialog();
  // The view is hidden first, so the callback may open the next dialog.
  if (callback) {
    auto cb = callback;  // the callback may replace `callback` by showing another dialog
    cb(yes, false);
  }
}

// Unlike the buttons, this path runs the callback before the layer has faded. When not forced,
// showingDialog_ is still true inside the callback, so DialogBox::Show drops a request made there;
// when forced, the dialog is already hidden and such a request is accepted.
void Dialog::CloseDialogWithCancelCallback(bool forceClose) {
  if (forceClose) {
    ForceHideDialog();
  } else {
    if (answered_) return;  // already answered and fading out
    answered_ = true;
    HideDialog();
  }
  if (callback) {
    auto cb = callback;
    cb(false, true);
  }
}

void Dialog::HideDialog() {
  fadeLayer(dialogFade_, layout_.dialogAlpha, 1, 0, {}, [this] { ForceHideDialog(); });
}

// Returns the dialog and the overlay to their hidden state from any point of a fade; the toast is
// left alone. Alphas are not reset, as fadeLayer sets them at the next show.
void Dialog::ForceHideDialog() {
  answered_ = false;
  dialogFade_.cancel();
  loadingFade_.cancel();
  mark(UILayerStack::Kind::Dialog, showingDialog_, false);
  // Needed even when showingLoading_ is already false: an overlay that was fading out still has
  // its entry on the stack, and the cancelled fade will no longer pop it.
  mark(UILayerStack::Kind::Loading, showingLoading_, false);
  setActive(layout_.dialogPanel, false);
  setActive(layout_.okButton, false);
  setActive(layout_.yesButton, false);
  setActive(layout_.noButton, false);
  setActive(layout_.loadingScreen, false);
}

void Dialog::ShowLoading(const std::string& status, bool hideLoadingWheel, bool showCancelButton) {
  rt::Log::info("ShowLoadingScreen " + status + " showCancelButton " + rt::str(showCancelButton));
  ForceHideDialog();
  mark(UILayerStack::Kind::Loading, showingLoading_, true);
  setActive(layout_.loadingWheel, !hideLoadingWheel);
  // The overlay's cancel control stays hidden: its handler is the back key, which the game
  // ignores while the overlay shows.
  setActive(layout_.cancelLoadingButton, false);
  setText(layout_.loadingText, status);
  if (!layout_.loadingScreen) return;
  fadeLayer(loadingFade_, layout_.overlayAlpha, 0, 1, [this] { setActive(layout_.loadingScreen, true); }, {},
            &alphaProp_);
}

// showingLoading_ turns false at once, while the overlay stays on the layer stack until its
// fade-out ends.
void Dialog::HideLoading() {
  rt::Log::info("HideLoading ");
  mark(UILayerStack::Kind::Loading, showingLoading_, false);
  if (!layout_.loadingScreen) return;
  // Still drawn while it fades out.
  if (auto* stack = layers_.get()) {
    // mark has just taken the entry off, so it is put back and flagged as leaving.
    stack->push(UILayerStack::Kind::Loading, layerObject(UILayerStack::Kind::Loading));
    stack->leave(UILayerStack::Kind::Loading, layerObject(UILayerStack::Kind::Loading));
  }
  fadeLayer(loadingFade_, layout_.overlayAlpha, 1, 0, {}, [this] {
    setActive(layout_.loadingScreen, false);
    // The entry is popped only if no newer show has claimed it.
    if (auto* stack = layers_.get(); stack && !showingLoading_)
      stack->pop(UILayerStack::Kind::Loading, layerObject(UILayerStack::Kind::Loading));
  }, &alphaProp_);
}

void Dialog::UpdateLoadingScreenText(const std::string& status) { setText(layout_.loadingText, status); }

void Dialog::ShowToast(const std::string& message, float showDuration) {
  setText(layout_.toastText, message);
  PlaceToast();
  mark(UILayerStack::Kind::Toast, showingToast_, true);
  fadeLayer(toastFade_, layout_.toastAlpha, 0, 1, [this] { setActive(layout_.toastScreen, true); }, {});
  // Without this the earlier toast's timer would hide the new one. A 3 second toast replaced after
  // 2 seconds would vanish 1 second later instead of staying its full time. The duration counts
  // from the request, so it includes the fade-in.
  cancelInvoke(HIDE_TOAST);
  invoke(HIDE_TOAST, showDuration, [this] { HideToast(); });
}

void Dialog::PlaceToast() {
  rt::SceneObject* toast = layout_.toastScreen.get();
  if (!toast) return;
  rt::Rect& r = toast->rect();
  // The usual place is remembered before the first move and restored before measuring; otherwise
  // each shift would add to the last and the toast would drift.
  if (!toastHome_) toastHome_ = r.anchoredPosition();
  r.setAnchoredPosition(*toastHome_);
  const ScreenBox home = boundsOf(r.screenCorners());
  const float height = home.y1 - home.y0, gap = 8;
  std::vector<ScreenBox> controls;
  std::vector<rt::SceneObject*> roots;
  rt::walkUI(runtime(), roots, [&](const rt::UINode& n) {
    rt::SceneObject* o = n.object;
    // Skips whatever is invisible or takes no taps, and the toast's own parts, which would
    // otherwise block its usual place.
    if (n.alpha <= 0 || !n.raycastable || !n.interactable || o == toast || o->isDescendantOf(*toast)) return;
    bool taps = false;
    for (const auto& c : o->components()) {
      if (!c->enabled()) continue;
      if (auto* b = dynamic_cast<rt::Button*>(c.get()); b && b->interactable()) taps = true;
      if (auto* t = dynamic_cast<rt::TextInput*>(c.get()); t && t->interactable()) taps = true;
    }
    ScreenBox box = boundsOf(n.screenCorners());
    // Only what lies across the toast's width can be under it.
    if (taps && clipTo(box, n.clip) && box.x1 > home.x0 && box.x0 < home.x1) controls.push_back(box);
  });
  // Tells whether a toast with its top edge at `top` fits on the screen and overlaps no control.
  // Edges that just touch do not count as overlap.
  auto clear = [&](float top) {
    if (top < 0 || top + height > static_cast<float>(runtime().screenHeight())) return false;
    for (const auto& c : controls)
      if (c.y1 > top && c.y0 < top + height) return false;
    return true;
  };
  float best = home.y0;
  bool found = clear(home.y0);
  // Tries the spots just above and below each control and keeps the clear one nearest the usual
  // place. With the toast at 600 to 660 and a control at 640 to 700, the tops tried are 640 - 8 -
  // 60 = 572 and 700 + 8 = 708; 572 is 28 away and wins over 108. A clear usual place has distance
  // 0, so nothing replaces it.
  for (const auto& c : controls)
    for (float top : {c.y0 - gap - height, c.y1 + gap})
      if (clear(top) && (!found || std::fabs(top - home.y0) < std::fabs(best - home.y0))) {
        best = top;
        found = true;
      }
  const float sf = r.scaleFactor();
  // Screen y grows downward and the anchored y upward, hence home minus best. Moving from 600 to
  // 572 at scale 2 adds 14 units.
  if (found && sf > 0) r.setAnchoredPosition(*toastHome_ + rt::Vec2{0, (home.y0 - best) / sf});
}

void Dialog::HideToast() {
  // showingToast_ holds until the fade ends. A new toast during the fade cancels it, so this end
  // does not hide the new one.
  fadeLayer(toastFade_, layout_.toastAlpha, 1, 0, {}, [this] {
    mark(UILayerStack::Kind::Toast, showingToast_, false);
    setActive(layout_.toastScreen, false);
  });
}

void Dialog::CancelLoadingScren() {
  if (backHandler) backHandler();
}
