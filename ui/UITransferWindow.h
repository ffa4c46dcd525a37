// UITransferWindow: "I already play" on the sign-up. The player types the transfer code their
// other device shows; the game then logs in with it, so the account moves to this device and
// loads as it stands (a refused code alerts and brings the sign-up back). Back returns to the
// sign-up.
//
// Lives on an always-active object; the window itself is shown and hidden by the controller.
// Main thread only.
#pragma once

#include <vector>

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "ui/UIController.h"
#include "ui/panels/AccountPanels.h"
#include "ui/GameServices.h"

class UITransferWindow : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  // --- set-up ---
  rt::Handle<UIController> controller;
  rt::Handle<rt::Button> openButton;  // the sign-up's AlreadyPlayButton
  TransferWindowPanel panel;

  void Open();
  void Back();
  void Redeem();

  void awake() override;

 private:
  std::vector<rt::Subscription> subscriptions_;
};
