// SpeechSwitch: the switch that has the game speak its announcements aloud (the player's
// preference, off until turned on). It flips the preference on a tap and shows it with the tick
// mark. Sits on the switch's object, next to its Button. Main thread only.
#pragma once

#include <vector>

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/SceneObject.h"

class SpeechSwitch : public rt::Component {
 public:
  rt::Handle<rt::SceneObject> tickMark;

  void start() override;
  void onEnable() override;
  void onDestroy() override;

 private:
  void show();
  std::vector<rt::Subscription> subscriptions_;
};
