// The feedback every control shares: a tap that a button or switch takes sounds and ticks once
// (a switch with its own sound), also when the tap closes the panel it sat on; a tap a control
// refuses gives nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "player/PlayerPreference.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Audio.h"
#include "runtime/Button.h"
#include "runtime/Haptics.h"
#include "runtime/Input.h"
#include "runtime/RecordingAudioBackend.h"
#include "services/SoundManager.h"
#include "services/Vibrations.h"
#include "tests/ui/UiWorld.h"
#include "ui/ControlFeedback.h"
#include "ui/panels/PanelKit.h"

namespace {

// The base is built first, so the runtime and canvas exist when this constructor runs. The
// subscriptions go before the runtime does, as members are destroyed ahead of the base.
struct FeedbackWorld : uitest::UiWorld {
  rt::RecordingAudioBackend* audio = nullptr;
  haptics::RecordingHaptics* haptic = nullptr;
  rt::SceneObject* panel = nullptr;
  std::vector<rt::Subscription> subscriptions;

  FeedbackWorld() {
    auto backend = std::make_unique<rt::RecordingAudioBackend>();
    audio = backend.get();
    runtime.setAudio(std::move(backend));
    auto recording = std::make_unique<haptics::RecordingHaptics>();
    haptic = recording.get();
    runtime.setHaptics(std::move(recording));
    PlayerPreference::isSFXEnabled(true);
    PlayerPreference::vibrationEnabled(true);
    auto& o = runtime.scenes().keptScene().createObject("Services");
    // The object stays inactive while its components are added and linked, so they wake together
    // at setActive(true) with their pointers already set.
    o.setActive(false);
    auto& source = o.addComponent<rt::AudioSource>();
    auto& sound = o.addComponent<SoundManager>();
    sound.sfxSource = &source;
    auto& vibrations = o.addComponent<Vibrations>();
    auto& feedback = o.addComponent<ControlFeedback>();
    feedback.sound = &sound;
    feedback.vibrations = &vibrations;
    o.setActive(true);
    panel = &canvas->createChild("Panel");
    panel->rect().stretchToParent();
    panel->addComponent<rt::AlphaGroup>();
    // One frame lets the start-up work happen, and the clears after it drop what that recorded,
    // such as the haptic Initialise. In the other order those requests would be counted as ticks.
    frames(1);
    audio->clearCalls();
    haptic->clear();
  }

  // Nothing here connects the button to ControlFeedback, so a sound in these tests comes from the
  // shared component and not from the button's own set-up.
  rt::Button& button(const std::string& name, float x) {
    auto& o = panelkit::node(*panel, name, {x, 0}, {200, 200});
    auto& img = panelkit::image(o, "", rt::Color{1, 1, 1, 1}, true);
    auto& b = o.addComponent<rt::Button>();
    b.setTargetImage(&img);
    return b;
  }
  // Keeps the paths in call order for both ways of starting a sound; other audio calls are left
  // out.
  std::vector<std::string> sounds() const {
    std::vector<std::string> out;
    for (const auto& c : audio->calls())
      if (c.kind == rt::AudioCall::Kind::Play || c.kind == rt::AudioCall::Kind::PlayOneShot) out.push_back(c.path);
    return out;
  }
};

}  // namespace

TEST(ControlFeedback, ATakenTapSoundsAndTicksOnceARefusedOneGivesNothing) {
  struct Case {
    const char* what;
    std::function<void(FeedbackWorld&, rt::Button&)> setUp;
    std::vector<std::string> sounds;
    std::size_t ticks;
  };
  const Case cases[] = {
      {"a button", [](FeedbackWorld&, rt::Button&) {}, {"FX/ButtonTap"}, 1},
      {"a button that closes its panel",
       [](FeedbackWorld& w, rt::Button& b) {
         // Storing the subscription also marks this case for the check at the end of the loop,
         // which looks at the panel only when the list is not empty.
         w.subscriptions.push_back(
             b.onClick.add([&w] { w.panel->getComponent<rt::AlphaGroup>()->setInteractable(false); }));
       },
       {"FX/ButtonTap"}, 1},
      {"a button switched off", [](FeedbackWorld&, rt::Button& b) { b.setInteractable(false); }, {}, 0},
      {"a button on a panel taking no taps",
       [](FeedbackWorld& w, rt::Button&) { w.panel->getComponent<rt::AlphaGroup>()->setInteractable(false); }, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FeedbackWorld w;
    auto& b = w.button("Control", 0);
    c.setUp(w, b);
    w.frames(1);
    // The tap must find its object in the refused cases too; otherwise their silence would prove
    // nothing about the refusal.
    ASSERT_TRUE(w.runtime.input().tapObject("Control"));
    w.frames(1);
    EXPECT_EQ(w.sounds(), c.sounds);
    EXPECT_EQ(w.haptic->requests().size(), c.ticks);
    // Shows that the click handler really closed the panel, so the sound and tick were given
    // although the panel no longer takes taps.
    if (!w.subscriptions.empty()) {
      EXPECT_FALSE(w.panel->getComponent<rt::AlphaGroup>()->interactable()) << "closed";
    }
  }
}

TEST(ControlFeedback, ASwitchClicksWithItsOwnSound) {
  FeedbackWorld w;
  panelkit::switchControl(*w.panel, "Toggle", {0, 0}, {200, 144}, {0.5f, 0.5f}, PanelStyle{});
  w.frames(1);
  ASSERT_TRUE(w.runtime.input().tapObject("Toggle"));
  w.frames(1);
  // The whole list is compared, so a button tap sounding along with the switch's own sound would
  // fail here.
  EXPECT_EQ(w.sounds(), std::vector<std::string>{"FX/Switch"});
  EXPECT_EQ(w.haptic->requests().size(), 1u);
}
