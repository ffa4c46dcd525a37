// Dialog: the one modal view behind the DialogBox facade, with three layers over everything
// else: the dialog (title, body, one or two buttons), the loading overlay (status text and a
// spinning wheel) and the toast. Every fade takes TWEENSPEED seconds.
//
// Invariants: showingDialog() is true from a show request until the dialog is hidden (also
// during the fade-out after a button press); a dialog and the loading overlay exclude each
// other; the toast is independent. Each layer has at most one pending fade: a new fade of a
// layer replaces the earlier one, and hiding the dialog at once also drops the pending dialog
// and overlay fades, so a stale fade end never hides a layer that was shown since. A dialog is
// answered once: taps and non-forced cancels during its fade-out are ignored.
// Main thread only; called by DialogBox and by its own buttons.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "runtime/AlphaGroup.h"
#include "runtime/Button.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "runtime/Tweener.h"
#include "ui/UILayerStack.h"

class Dialog : public rt::Component {
 public:
  // (response, didCancel): response is true only for OK / yes; didCancel is true when the
  // dialog closed without a button (back key, forced or automatic close).
  using Callback = std::function<void(bool response, bool didCancel)>;

  static constexpr float TWEENSPEED = 0.5f;
  static constexpr const char* ALPHAPROP = "alphaProp";
  static constexpr const char* HIDE_TOAST = "HideToast";

  // The template's references, set by the layout before the view awakes.
  struct Layout {
    rt::Handle<rt::TextLabel> title, body;
    rt::Handle<rt::Button> okButton, yesButton, noButton;
    rt::Handle<rt::TextLabel> okButtonText, yesButtonText, noButtonText;
    rt::Handle<rt::SceneObject> loadingScreen, toastScreen;
    rt::Handle<rt::TextLabel> loadingText, toastText;
    rt::Handle<rt::SceneObject> dialogPanel, cancelButton;
    rt::Handle<rt::AlphaGroup> overlayAlpha, dialogAlpha, toastAlpha;
    rt::Handle<rt::SceneObject> cancelLoadingButton, loadingWheel;
  };

  Callback callback;  // answer of the current dialog; kept after it ran
  // The stack the dialog, the loading overlay and the toast are layers of (each from its show
  // request until hidden); none until set. What shows moves to the new stack.
  void setLayers(rt::Handle<UILayerStack> stack);

  void setLayout(Layout layout) { layout_ = std::move(layout); }
  const Layout& layout() const { return layout_; }

  bool showingDialog() const { return showingDialog_; }
  bool showingLoading() const { return showingLoading_; }
  bool showingDialogScreen() const { return showingDialog_; }
  bool showingLoadingScreen() const { return showingLoading_; }
  float alphaProp() const { return alphaProp_; }
  // Counts the dialogs shown; tells a later dialog from the one a timer was set for.
  int dialogSerial() const { return dialogSerial_; }
  // The toast is on screen: from its show request until its fade-out ends.
  bool showingToast() const { return showingToast_; }

  void Show(const std::string& titleText, const std::string& bodyText, const std::string& okText,
            bool autoClose = false);
  // With `destructive`, yes takes the coral of a destructive action and no (the safe choice)
  // the confirming teal and the default.
  void Show(const std::string& titleText, const std::string& bodyText, const std::string& yesText,
            const std::string& noText, bool showCancelButton = false, bool destructive = false);
  void ShowLoading(const std::string& status, bool hideLoadingWheel = false, bool showCancelButton = false);
  void HideLoading();
  void UpdateLoadingScreenText(const std::string& status);
  void ShowToast(const std::string& message, float showDuration);

  // Cancel path: the callback gets (false, true) at once; the layer then fades out, or goes at
  // once when forced.
  void CloseDialogWithCancelCallback(bool forceClose = false);
  // Fades the dialog layer out, then hides it at once (no callback).
  void HideDialog();
  // Hides the dialog layer and the loading overlay at once, without the callback.
  void ForceHideDialog();
  // For the overlay's cancel control: the game scene's back-key handler.
  void CancelLoadingScren();

  // Where CancelLoadingScren forwards (set through DialogBox::setBackHandler). Empty: nothing.
  std::function<void()> backHandler;

  void awake() override;

 private:
  void OnButtonYes();
  void OnButtonNo();
  void ButtonCallback(bool yes);
  void HideToast();
  // Moves the toast from its usual place the least that keeps it off every control drawn
  // (a button or text field that takes taps), staying on the screen; where no such place
  // exists it stays put.
  void PlaceToast();
  static void setActive(const rt::Handle<rt::SceneObject>& object, bool active);
  template <class T>
  static void setActive(const rt::Handle<T>& component, bool active) {
    if (component) component->sceneObject().setActive(active);
  }
  // A linear TWEENSPEED fade of one layer's alpha group; replaces that layer's pending fade.
  // A non-null `mirror` follows the alpha too (the loading overlay's alphaProp).
  void styleAnswers(bool destructive);
  void fadeLayer(rt::TweenHandle& slot, const rt::Handle<rt::AlphaGroup>& group, float from, float to,
                 std::function<void()> begin, std::function<void()> end, float* mirror = nullptr);

  Layout layout_;
  // Sets `showing` and pushes or pops the layer of that kind.
  void mark(UILayerStack::Kind kind, bool& showing, bool up);
  const rt::SceneObject* layerObject(UILayerStack::Kind kind) const;

  rt::Handle<UILayerStack> layers_;
  bool showingDialog_ = false;
  bool showingLoading_ = false;
  bool showingToast_ = false;
  std::optional<rt::Vec2> toastHome_;  // the toast's usual place
  bool answered_ = false;  // the current dialog has been answered and is fading out
  int dialogSerial_ = 0;
  float alphaProp_ = 0;
  std::optional<std::pair<rt::Color, rt::Color>> answerColors_;  // yes's and no's own tints
  rt::TweenHandle dialogFade_, loadingFade_, toastFade_;
  std::vector<rt::Subscription> buttonSubscriptions_;
};
