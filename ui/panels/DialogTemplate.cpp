// Layering, bottom to top: loading overlay, dialog card, toast. The toast never takes taps.
#include "ui/panels/DialogTemplate.h"

#include "runtime/AlphaGroup.h"
#include "ui/DefaultButton.h"
#include "ui/Dialog.h"
#include "ui/LoadingWheel.h"
#include "ui/panels/PanelKit.h"
#include "ui/panels/ScreenFit.h"
#include "runtime/Translator.h"

using namespace panelkit;

namespace {

// Records the overlay's parts in l for Dialog to drive. The overlay starts both inactive and fully
// transparent, so showing it takes activating the object and raising the group's alpha.
void buildLoadingOverlay(rt::SceneObject& root, Dialog::Layout& l, const PanelStyle& s) {
  auto& overlay = stretched(root, "LoadingScreen");
  l.overlayAlpha = &overlay.addComponent<rt::AlphaGroup>(0.0f);
  image(overlay, "", colorFromHex("#142033", 0.86f), true);
  auto& wheel = node(overlay, "LoadingWheel", {0, 90}, {180, 180});  // centre pivot: spins in place
  image(wheel, "art/loading_wheel.svg", s.white);
  wheel.addComponent<LoadingWheel>();
  auto& text = node(overlay, "LoadingText", {0, -80}, {900, 120});
  l.loadingText = &label(text, "", s.headingSize, s.cream, true);
  auto cancel = textButton(overlay, "LoadingCancelButton", {0, -320}, {420, s.buttonHeight}, rt::tr("Cancel"),
                           s.slate, s.white, s);
  // Hidden separately, so activating the overlay does not bring the cancel button with it; that
  // needs its own switch through l.cancelLoadingButton.
  cancel.object->setActive(false);
  l.loadingScreen = &overlay;
  l.loadingWheel = &wheel;
  l.cancelLoadingButton = cancel.object;
  overlay.setActive(false);
}

void buildDialogLayer(rt::SceneObject& root, Dialog::Layout& l, const PanelStyle& s) {
  auto& layer = stretched(root, "DialogPanel");
  l.dialogAlpha = &layer.addComponent<rt::AlphaGroup>(0.0f);
  image(stretched(layer, "Backdrop"), "", s.backdrop, true);
  auto& card = node(layer, "Card", {0, 0}, {880, 660});
  image(card, s.panelSprite, s.white, true);
  card.addComponent<ScreenFit>(s.bannerFraction, s.margin / 2);

  auto& title = node(card, "Title", {0, -60}, {780, 100}, {0.5f, 1});
  l.title = &label(title, "", s.titleSize * 0.9f, s.navy, true);
  auto& rule = node(card, "Rule", {0, -176}, {640, 6}, {0.5f, 1});
  image(rule, "", s.gold);
  auto& body = node(card, "Body", {0, 40}, {760, 260});
  l.body = &label(body, "", s.bodySize, s.ink);

  // The three answers share one strip: OK covers -220 to 220, yes -380 to -20 and no 20 to 380. OK
  // overlaps the other two, so show either OK alone or the yes and no pair. All of them start
  // hidden for that choice.
  const float y = 70, h = s.buttonHeight;
  auto ok = textButton(card, "DialogOKButton", {0, y}, {440, h}, rt::tr("OK"), s.teal, s.white, s, {0.5f, 0});
  auto yes = textButton(card, "DialogYesButton", {-200, y}, {360, h}, rt::tr("Yes"), s.teal, s.white, s, {0.5f, 0});
  auto no = textButton(card, "DialogNoButton", {200, y}, {360, h}, rt::tr("No"), s.coral, s.white, s, {0.5f, 0});
  auto cancel = iconButton(card, "DialogCancelButton", {-16, -16}, kMinTouchTarget, "art/icon_close.svg", s.slate, s, {1, 1});
  for (auto* o : {ok.object, yes.object, no.object, cancel.object}) o->setActive(false);
  // Enter answers OK, or yes: the confirming button; no instead when yes is destructive.
  ok.object->addComponent<DefaultButton>();
  yes.object->addComponent<DefaultButton>();
  // Yes and no appear together and only one should answer Enter, so moving the default to no means
  // enabling this one and disabling the one on yes.
  no.object->addComponent<DefaultButton>().setEnabled(false);
  l.okButton = ok.button;
  l.yesButton = yes.button;
  l.noButton = no.button;
  l.okButtonText = ok.caption;
  l.yesButtonText = yes.caption;
  l.noButtonText = no.caption;
  l.cancelButton = cancel.object;
  l.dialogPanel = &layer;
  layer.setActive(false);
}

void buildToast(rt::SceneObject& root, Dialog::Layout& l, const PanelStyle& s) {
  auto& toast = node(root, "Toast", {0, 300}, {940, 150}, {0.5f, 0});
  auto& group = toast.addComponent<rt::AlphaGroup>(0.0f);
  // The toast lies above the dialog card, so if it blocked raycasts it could catch taps meant for
  // the buttons beneath it.
  group.setBlocksRaycasts(false);
  l.toastAlpha = &group;
  image(toast, "art/toast.svg", s.white);
  auto& text = stretched(toast, "ToastText", 30);
  l.toastText = &label(text, "", s.captionSize + 4, s.cream, true);
  l.toastScreen = &toast;
  toast.setActive(false);
}

}  // namespace

rt::Prefab makeDialogTemplate(const PanelStyle& style) {
  // The builder runs later, when the prefab is copied, so style is captured by value; a reference
  // could outlive the default argument it points to.
  return rt::Prefab("DialogView", [style](rt::SceneObject& root) {
    root.rect().stretchToParent();
    Dialog::Layout layout;
    // The build order sets the layering, with later children above earlier ones, so the toast has
    // to stay last.
    buildLoadingOverlay(root, layout, style);
    buildDialogLayer(root, layout, style);
    buildToast(root, layout, style);
    // Dialog gets its layout only after the three builders have filled it in.
    root.addComponent<Dialog>().setLayout(layout);
  });
}
