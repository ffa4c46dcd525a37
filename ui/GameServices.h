// GameServices: the game's services as the scene set-up hands them to the interface: the
// session, the backend manager, the sound player and the ads controller, and the STATE record
// the interface's owners provide their sections to. Each is an observing
// handle and may be empty (a window built alone in a test, a scene without ads); whoever holds
// one skips what needs a missing service, as it would without that service in the game.
#pragma once

#include "runtime/Handle.h"

namespace state {
class Registry;
}

class AdsManager;
class BackendManager;
class GameManager;
class SoundManager;

struct GameServices {
  rt::Handle<GameManager> session;
  rt::Handle<BackendManager> backend;
  rt::Handle<SoundManager> sound;
  rt::Handle<AdsManager> ads;
  state::Registry* stateRecord = nullptr;  // none: no STATE
};
