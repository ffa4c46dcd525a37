// UIAccountWindow: the account window (from the settings window's AccountButton). "Move to
// another device" shows a transfer code in a dialog; "My data" fetches everything the server
// keeps about the player and hands it to `saveMyData` (a file in the data folder on the
// desktop, a download in the browser), saying where it went; "Delete account" asks first, in
// the destructive style with Cancel the default, then deletes the account on the server, and
// once it is gone the device starts over as a new guest (`startOver`).
//
// Lives on an always-active object; the window itself is shown and hidden by the controller.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "ui/UIController.h"
#include "ui/panels/AccountPanels.h"
#include "ui/GameServices.h"

class UIAccountWindow : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  // Keeps `contents` (JSON text) under `fileName` where the player can find it; true with
  // `where` set to what to tell the player (a path; empty for a browser's download).
  using SaveFile = std::function<bool(const std::string& fileName, const std::string& contents, std::string& where)>;

  // --- set-up ---
  rt::Handle<UIController> controller;
  rt::Handle<rt::Button> openButton;  // the settings window's
  AccountWindowPanel panel;
  SaveFile saveMyData;
  // Builds the game scene again for a device that has forgotten its account (empty: nothing).
  std::function<void()> startOver;

  void Open();
  void Close();
  void ShowTransferCode();
  void DownloadMyData();
  // Asks, then deletes.
  void DeleteAccount();

  // The file "My data" is saved as.
  static constexpr const char* kMyDataFile = "my-data.json";

  void awake() override;
  void onDisable() override;

 private:
  std::vector<rt::Subscription> subscriptions_;
  bool busy_ = false;  // a request of this window is on its way
};
