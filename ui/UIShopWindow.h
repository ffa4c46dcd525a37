// UIShopWindow: the shop. Lists the card themes and card backs with the prices the server
// answers (shop/items), marks what the player owns with a tick and what is in use, and buys an
// item after a confirmation (shop/buy). A tap on an owned item chooses it: the choice is a
// preference the next deal is drawn with. Buying needs the connection; offline the window says
// so and only the choices everyone owns work.
//
// A purchase keeps its idempotency key until the server has given a definite answer, so trying
// again after a lost answer never pays twice. Opened from the game-play screen's ShopButton and
// the settings window's SettingsShopButton. Lives on an always-active object. Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendManager.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "ui/UIController.h"
#include "ui/panels/ShopPanels.h"
#include "ui/GameServices.h"

class UIShopWindow : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  // --- set-up ---
  rt::Handle<UIController> controller;
  std::vector<rt::Handle<rt::Button>> openButtons;
  ShopWindowPanel panel;

  void Open();
  void Close();
  // What a tap on the tile does: choose an owned item, or offer to buy it.
  void TapTile(const ShopTileParts& tile);
  // Sends the purchase (after the confirmation).
  void Buy(const std::string& itemId);

  // For the state dump.
  bool loaded() const { return shop_.has_value(); }
  const std::string& message() const { return message_; }
  bool owns(const std::string& itemId) const;
  // Whether the tile's theme or back is the one the next deal is drawn with.
  static bool InUse(const ShopTileParts& tile);
  std::optional<int> priceOf(const std::string& itemId) const;
  int balance() const { return shop_ ? shop_->balance : 0; }
  const ShopWindowPanel& parts() const { return panel; }

  void awake() override;
  void onDisable() override;

 private:
  void Load();
  void Show();
  void SetMessage(const std::string& text);
  void Choose(const ShopTileParts& tile);
  std::string NameOf(const std::string& itemId) const;

  std::vector<rt::Subscription> subscriptions_;
  std::optional<backend::ShopResult> shop_;
  std::map<std::string, std::string> pendingKeys_;  // item -> key of a purchase not answered for sure
  std::string message_;
  bool buying_ = false;
  bool loading_ = false;  // shop/items asked, not answered yet
};
