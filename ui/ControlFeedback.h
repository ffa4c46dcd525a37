// ControlFeedback: the sound and the haptic tick every button and switch gives when it takes
// a tap (pointer, script or keyboard), on whichever screen, window or dialog it is. A switch
// (a button carrying SwitchControl) clicks with its own sound. Sound and haptic each follow
// their own switch (effects, vibration), read at the moment of the tap, so flipping one on is
// heard or felt at once. Card taps have their own cues and are not counted here.
// Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"

class SoundManager;
class Vibrations;

class ControlFeedback : public rt::Component {
 public:
  rt::Handle<SoundManager> sound;
  rt::Handle<Vibrations> vibrations;

  void onEnable() override;
  void onDisable() override;

 private:
  rt::Subscription tapped_;
};
