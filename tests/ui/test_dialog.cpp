// The dialog facade and its view with the real template: answers and their timings, dropped
// and chained dialogs, the loading overlay against the dialog, the toast timer, titles, the
// sounds, and the online check that shows the "No Internet" dialog.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/PlayerPreference.h"
#include "runtime/Audio.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/RecordingAudioBackend.h"
#include "services/SoundManager.h"
#include "tests/ui/UiWorld.h"
#include "ui/DialogBox.h"
#include "ui/UIController.h"
#include "ui/panels/DialogTemplate.h"

namespace {

using uitest::UiWorld;

// Drives the static DialogBox calls against a live view in a headless runtime and checks what the
// player would see, hear and answer. DialogWorld adds the box to the shared UI world and collects
// each callback's arguments as an Answer; SoundWorld adds a recording audio backend on top. Game
// time moves only through seconds(), frames() and tap(), so tests can look just before and just
// after a delay ends. Each test builds its own world, because the static calls act on whichever
// box is alive.
struct Answer {
  bool response, didCancel;
  bool operator==(const Answer&) const = default;
};

// A DialogBox with the game's template, and the answers its callbacks received.
struct DialogWorld : UiWorld {
  DialogBox* box = nullptr;
  std::vector<Answer> answers;

  DialogWorld() {
    auto& o = canvas->createChild("DialogBox");
    o.rect().stretchToParent();
    box = &o.addComponent<DialogBox>(makeDialogTemplate());
  }
  // Each call of the callback appends one entry, so a dialog that answered twice would show up as
  // an extra element. The lambda keeps a pointer to this world and must not be called after it is
  // gone.
  Dialog::Callback record() {
    return [this](bool response, bool didCancel) { answers.push_back({response, didCancel}); };
  }
  // Usable only while a box with a dialog exists: DialogBox::view() is null otherwise and would be
  // dereferenced here.
  Dialog& view() { return *DialogBox::view(); }
  bool panelActive() { return view().layout().dialogPanel->activeSelf(); }
  bool loadingActive() { return view().layout().loadingScreen->activeSelf(); }
  // A failed ASSERT leaves only this helper, not the calling test, so later checks still run. The
  // extra frame lets the tap be handled before the caller looks.
  void tap(const std::string& name) {
    ASSERT_TRUE(runtime.input().tapObject(name)) << name;
    frames(1);
  }
};

TEST(DialogBox, AnswersCarryResponseAndCancelWithTheirTimings) {
  struct Case {
    const char* how;
    bool twoButtons;
    Answer expected;
    bool callbackBeforeFade;  // answered at once (cancel path) or after the 0.5 s fade
    bool cancelControl = false;
  };
  // The two flags keep declining apart from leaving: No gives {false, false}, while back and the
  // cancel button give {false, true}. Only OK and Yes set response.
  const Case cases[] = {
      {"DialogOKButton", false, {true, false}, false},
      {"DialogYesButton", true, {true, false}, false},
      {"DialogNoButton", true, {false, false}, false},
      {"back", true, {false, true}, true},
      {"back", false, {false, true}, true},
      {"DialogCancelButton", true, {false, true}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + (c.twoButtons ? " two buttons" : " one button"));
    DialogWorld w;
    if (c.twoButtons)
      DialogBox::Show({.title = "Restart Game", .body = "Sure?", .yes = "Restart", .no = "Cancel",
                       .cancelControl = c.cancelControl, .callback = w.record()});
    else
      DialogBox::Show("Alert", "Choose a suitable Avatar", "OK", w.record());
    w.seconds(0.6);
    ASSERT_TRUE(w.panelActive());
    EXPECT_EQ(w.runtime.findActive("DialogCancelButton") != nullptr, c.cancelControl);
    // The "back" rows have no button to tap and go through the static cancel call instead.
    if (std::string(c.how) == "back")
      DialogBox::CloseDialogWithCancelCallback();
    else
      w.tap(c.how);
    // The cancel path has answered by now, while a button's answer is held until the fade-out is
    // over.
    if (c.callbackBeforeFade) {
      EXPECT_EQ(w.answers, (std::vector<Answer>{c.expected}));
    } else {
      EXPECT_TRUE(w.answers.empty());
    }
    w.seconds(0.4);  // inside the fade-out: still showing, requests still dropped
    EXPECT_TRUE(DialogBox::showingDialog());
    EXPECT_TRUE(w.panelActive());
    // 0.4 s and 0.15 s make 0.55 s, just past the 0.5 s fade. The answers are compared again to
    // show that the cancel path did not report a second time when the fade ended.
    w.seconds(0.15);
    EXPECT_FALSE(DialogBox::showingDialog());
    EXPECT_FALSE(w.panelActive());
    EXPECT_EQ(w.answers, (std::vector<Answer>{c.expected}));
  }
}

TEST(DialogBox, AutoCloseHasNoButtonAndCancelsTwoSecondsAfterTheCall) {
  DialogWorld w;
  DialogBox::Show({.title = "Alert", .body = "Saved", .autoClose = true, .callback = w.record()});
  w.frames(1);
  EXPECT_FALSE(w.view().layout().okButton->sceneObject().activeSelf());
  // One frame and 1.9 s come to about 1.92 s, still before the two-second limit. The next 0.15 s
  // crosses it and brings the cancel answer, and 0.55 s more covers the fade-out.
  w.seconds(1.9);
  EXPECT_TRUE(w.answers.empty());
  w.seconds(0.15);
  EXPECT_EQ(w.answers, (std::vector<Answer>{{false, true}}));
  w.seconds(0.55);
  EXPECT_FALSE(DialogBox::showingDialog());
}

TEST(DialogBox, AnAutoCloseTimerLeavesALaterDialogAlone) {
  DialogWorld w;
  DialogBox::Show({.title = "Alert", .body = "closes itself", .autoClose = true, .callback = w.record()});
  w.seconds(0.5);
  DialogBox::ForceCloseDialogWithCancelCallback();
  DialogBox::Show("Alert", "shown later", "OK", w.record());
  // The first dialog's timer would run out 2.0 s after its call. The second dialog opens at 0.5 s,
  // so this wait ends at 2.5 s, and a timer not tied to its own dialog would have cancelled the
  // wrong one by then.
  w.seconds(2.0);
  EXPECT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(w.answers, (std::vector<Answer>{{false, true}}));
}

TEST(DialogBox, AnAnsweredDialogIgnoresFurtherTapsAndCancels) {
  DialogWorld w;
  DialogBox::Show("Restart Game", "Sure?", "Restart", "Cancel", w.record());
  w.seconds(0.6);
  w.tap("DialogYesButton");
  // tap() asserts that the button is still hit, so these repeats do reach the fading dialog and
  // are ignored there. They take one frame each and stay well inside the 0.5 s fade.
  w.tap("DialogYesButton");
  w.tap("DialogNoButton");
  DialogBox::CloseDialogWithCancelCallback();
  w.seconds(0.6);
  EXPECT_EQ(w.answers, (std::vector<Answer>{{true, false}}));
}

TEST(DialogBox, ForcedCancelHidesAtOnce) {
  DialogWorld w;
  DialogBox::Show("Quit Game", "Sure?", "Quit", "Cancel", w.record());
  w.seconds(0.6);
  // No time passes between this call and the checks, so hiding the panel and running the callback
  // both happen inside the call, without a fade.
  DialogBox::ForceCloseDialogWithCancelCallback();
  EXPECT_FALSE(w.panelActive());
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_EQ(w.answers, (std::vector<Answer>{{false, true}}));
}

TEST(DialogBox, ASecondDialogIsDroppedButOneFromTheCallbackShows) {
  DialogWorld w;
  std::vector<std::string> order;
  DialogBox::Show("First", "one", "OK", [&](bool, bool) {
    order.push_back("first");
    // Accepted although it is called from a callback, because the first dialog no longer counts as
    // showing when its button answer is delivered.
    DialogBox::Show("Chained", "from the callback", "OK", [&](bool, bool) { order.push_back("chained"); });
  });
  DialogBox::Show("Dropped", "while one shows", "OK", [&](bool, bool) { order.push_back("dropped"); });
  w.seconds(0.6);
  EXPECT_EQ(w.view().layout().title->text(), "FIRST");
  w.tap("DialogOKButton");
  w.seconds(0.2);
  // At 0.2 s the fade-out is still running, so the request is dropped and its callback never runs.
  // After 0.4 s more the fade has ended, the first callback has run and the chained dialog is up.
  DialogBox::Show("Dropped", "during the fade-out", "OK", [&](bool, bool) { order.push_back("dropped"); });
  w.seconds(0.4);
  EXPECT_EQ(order, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(w.view().layout().title->text(), "CHAINED");
  w.seconds(0.6);
  w.tap("DialogOKButton");
  w.seconds(0.6);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "chained"}));
}

TEST(DialogBox, TitlesAreUpperCasedAndBodiesKeptAsWritten) {
  DialogWorld w;
  DialogBox::Show("No Internet", "Please enable Internet \nconnection and try again", "OK", {});
  // Read without advancing a frame: the texts are set inside Show. Only the title changes case;
  // the body keeps its line break and the space before it.
  EXPECT_EQ(w.view().layout().title->text(), "NO INTERNET");
  EXPECT_EQ(w.view().layout().body->text(), "Please enable Internet \nconnection and try again");
  EXPECT_EQ(w.view().layout().okButtonText->text(), "OK");
}

TEST(DialogBox, LoadingOverlayAndDialogExcludeEachOther) {
  DialogWorld w;
  DialogBox::Show("Alert", "hidden by the overlay", "OK", w.record());
  w.seconds(0.6);
  // The overlay pushes the dialog out at once and without an answer, so a caller that waits for
  // its callback gets none in this case.
  DialogBox::ShowLoadingScreen("Quitting game...");
  EXPECT_FALSE(w.panelActive());
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_TRUE(DialogBox::showingLoadingScreen());
  w.seconds(0.6);
  EXPECT_TRUE(w.loadingActive());
  EXPECT_EQ(w.view().layout().loadingText->text(), "Quitting game...");

  DialogBox::ShowLoadingScreen("Still quitting");  // only the text changes
  EXPECT_EQ(w.view().layout().loadingText->text(), "Still quitting");
  // Checked right after the second call: alpha is still 1, so a repeated request does not start
  // the fade-in over.
  EXPECT_FLOAT_EQ(w.view().layout().overlayAlpha->alpha(), 1.0f);

  DialogBox::Show("Quit Game", "Sure?", "Quit", "Cancel", w.record());
  EXPECT_FALSE(DialogBox::showingLoadingScreen());
  EXPECT_FALSE(w.loadingActive());
  w.seconds(0.6);
  EXPECT_FALSE(w.loadingActive());  // the overlay's fade-out does not bring it back
  EXPECT_TRUE(w.panelActive());
  EXPECT_TRUE(w.answers.empty());  // the first dialog's callback never ran
}

TEST(DialogBox, HidingTheOverlayFadesItOutWhileItStaysActive) {
  DialogWorld w;
  DialogBox::ShowLoadingScreen("Logging in...");
  w.seconds(0.6);
  // The flag drops at once while the object stays active for the fade: still there at 0.3 s, gone
  // at 0.55 s.
  DialogBox::HideLoadingScreen();
  EXPECT_FALSE(DialogBox::showingLoadingScreen());
  w.seconds(0.3);
  EXPECT_TRUE(w.loadingActive());
  w.seconds(0.25);
  EXPECT_FALSE(w.loadingActive());

  // The three calls run with no frame between them, so the fade-out is still pending when the
  // overlay is asked for again. The wait of 1.2 s is longer than a fade-out and a fade-in
  // together.
  DialogBox::ShowLoadingScreen("Again");
  DialogBox::HideLoadingScreen();
  DialogBox::ShowLoadingScreen("And again");  // a pending fade-out must not hide it later
  w.seconds(1.2);
  EXPECT_TRUE(w.loadingActive());
  EXPECT_TRUE(DialogBox::showingLoadingScreen());
}

TEST(DialogBox, ASecondToastRestartsTheTimer) {
  DialogWorld w;
  auto& toast = *w.view().layout().toastScreen;
  DialogBox::ShowToastMessage("first");
  w.seconds(2.0);
  DialogBox::ShowToastMessage("second");
  EXPECT_EQ(w.view().layout().toastText->text(), "second");
  w.seconds(2.9);  // 4.9 s after the first: it would be gone by now on the first timer
  EXPECT_TRUE(toast.activeSelf());
  EXPECT_FLOAT_EQ(w.view().layout().toastAlpha->alpha(), 1.0f);
  // Now 3.2 s after the second message, so the fade has been running for about 0.2 s and
  // showingToast() still holds. The next 0.3 s brings it to 3.5 s, when the toast is gone.
  w.seconds(0.3);  // fading since 3 s after the second
  EXPECT_LT(w.view().layout().toastAlpha->alpha(), 0.9f);
  EXPECT_TRUE(w.view().showingToast());
  w.seconds(0.3);
  EXPECT_FALSE(toast.activeSelf());
  EXPECT_FALSE(w.view().showingToast());
}

TEST(DialogBox, ToastIsIndependentOfDialogs) {
  DialogWorld w;
  DialogBox::ShowToastMessage("saved", 3.0f);
  DialogBox::Show("Alert", "x", "OK", {});
  // Closes the dialog only; at 0.6 s the toast is still well within its three seconds.
  DialogBox::ForceCloseDialogWithCancelCallback();
  w.seconds(0.6);
  EXPECT_TRUE(w.view().layout().toastScreen->activeSelf());
}

TEST(DialogBox, WithoutAnInstanceOrADialogInTheTemplateNothingHappens) {
  {
    // No box exists here, so the calls do nothing and view() is null. The scope ends this world
    // before the next one is built.
    UiWorld w;
    DialogBox::Show("Alert", "nobody listens", "OK", {});
    EXPECT_FALSE(DialogBox::showingDialog());
    EXPECT_EQ(DialogBox::view(), nullptr);
  }
  UiWorld w;
  rt::LogCapture log;
  auto& o = w.canvas->createChild("DialogBox");
  // This prefab builds an empty object, so the box exists but finds no dialog in it.
  o.addComponent<DialogBox>(rt::Prefab("Empty", [](rt::SceneObject&) {}));
  DialogBox::Show("Alert", "no view", "OK", {});
  DialogBox::ShowToastMessage("no view");
  EXPECT_FALSE(DialogBox::showingDialog());
  // Two calls follow the creation of the box, yet the message may appear only once; logging it on
  // each call would give a higher count. Each matching line adds 1, since the comparison converts
  // to 0 or 1.
  int errors = 0;
  for (const auto& line : log.texts()) errors += line == "No message box found";
  EXPECT_EQ(errors, 1);
}

// The sound player on a recording backend, so the effects the dialogs play can be read back.
struct SoundWorld : DialogWorld {
  rt::RecordingAudioBackend* audio = nullptr;
  SoundWorld() {
    auto backend = std::make_unique<rt::RecordingAudioBackend>();
    audio = backend.get();
    runtime.setAudio(std::move(backend));
    // Dialog effects go through the same switch as the others, so with it off the recorded list
    // would stay empty.
    PlayerPreference::isSFXEnabled(true);
    auto& o = runtime.scenes().keptScene().createObject("SoundManager");
    // Kept inactive while the parts are added, so the manager does not wake before sfxSource is
    // set. Activation has to be the last step.
    o.setActive(false);
    auto& source = o.addComponent<rt::AudioSource>();
    auto& sound = o.addComponent<SoundManager>();
    sound.sfxSource = &source;
    o.setActive(true);
  }
  std::vector<std::string> oneShots() const {
    std::vector<std::string> out;
    for (const auto& c : audio->calls())
      // A source plays its one-shots as voices of their own.
      if (c.kind == rt::AudioCall::Kind::Play || c.kind == rt::AudioCall::Kind::PlayOneShot) out.push_back(c.path);
    return out;
  }
};

TEST(DialogBox, DialogsPlayTheirEffects) {
  SoundWorld w;
  DialogBox::Show("Alert", "one button", "OK", {});
  // The second effect depends on the form: one button gives ButtonTap after Slide, two buttons
  // give Slide twice. The order counts, as oneShots() keeps the order of the calls.
  EXPECT_EQ(w.oneShots(), (std::vector<std::string>{"FX/Slide", "FX/ButtonTap"}));
  DialogBox::ForceCloseDialogWithCancelCallback();
  // Cleared after the forced close, so that anything it played is not counted for the next dialog.
  w.audio->clearCalls();
  DialogBox::Show("Quit Game", "two buttons", "Quit", "Cancel", {});
  EXPECT_EQ(w.oneShots(), (std::vector<std::string>{"FX/Slide", "FX/Slide"}));
  w.seconds(0.6);
  w.audio->clearCalls();
  w.tap("DialogNoButton");
  EXPECT_EQ(w.oneShots(), (std::vector<std::string>{"FX/Slide"}));
}

TEST(UIController, OnlineCheckOfflineShowsNoInternetAndRunsTheCallbackOnce) {
  DialogWorld w;
  auto& o = w.canvas->createChild("Controller");
  auto& controller = o.addComponent<UIController>();
  int quits = 0;
  w.setOnline(true);
  // Online, the check returns true and leaves the callback unused, which the later count of
  // exactly one also confirms.
  EXPECT_TRUE(controller.IsConnectedToInternet([&] { ++quits; }));
  EXPECT_FALSE(DialogBox::showingDialog());

  w.setOnline(false);
  // The result comes back at once, but the callback waits for the player: it is still at 0 while
  // the dialog shows, and runs once after OK is tapped and the fade has ended.
  EXPECT_FALSE(controller.IsConnectedToInternet([&] { ++quits; }));
  EXPECT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(w.view().layout().title->text(), "NO INTERNET");
  EXPECT_EQ(quits, 0);
  w.seconds(0.6);
  w.tap("DialogOKButton");
  w.seconds(0.6);
  EXPECT_EQ(quits, 1);
}

}  // namespace
