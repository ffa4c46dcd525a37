/*
 * Sells card themes and card backs for coins and lets the player put owned ones in use. Load
 * fetches prices, balance and inventory into shop_, and Show paints the tiles from it together
 * with the stored preferences. A tap goes through TapTile, which either chooses an owned item at
 * once or leads through a confirmation to Buy, whose answer replaces shop_ and chooses the new
 * item. Until the first answer shop_ is empty: free tiles can still be chosen, and the others have
 * no price. Replies from the backend and dialogs come through handles, so they are ignored once
 * the window component is gone.
 */
#include "ui/UIShopWindow.h"

#include <algorithm>

#include "backend/BackendManager.h"
#include "cardgame/CardThemes.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Translator.h"
#include "ui/DialogBox.h"

namespace {


void bindClick(std::vector<rt::Subscription>& subs, const rt::Handle<rt::Button>& button, std::function<void()> action) {
  if (auto* b = button.get()) subs.push_back(b->onClick.add(std::move(action)));
}

}  // namespace

// A tile with a themeId is a theme, any other a back. A stored name that is no longer known still
// marks one tile: the classic theme, or the back tile with an empty backId, which stands for the
// theme's own back.
bool UIShopWindow::InUse(const ShopTileParts& t) {
  if (!t.themeId.empty()) {
    const std::string theme = PlayerPreference::cardTheme();
    return t.themeId == theme || (t.themeId == CardThemes::kClassic && !CardThemes::theme(theme));
  }
  const std::string back = PlayerPreference::cardBack();
  return t.backId.empty() ? !CardThemes::back(back) : t.backId == back;
}

void UIShopWindow::awake() {
  subscriptions_.clear();
  for (const auto& b : openButtons) bindClick(subscriptions_, b, [this] { Open(); });
  // Clicks are bound to the tiles present at this moment, so the panel has to be filled in before
  // awake.
  bindClick(subscriptions_, panel.closeButton, [this] { Close(); });
  // A login that comes while the shop shows (or before it opens) brings its prices and inventory.
  subscriptions_.push_back(BackendManager::onLoginEvent.add([this](bool success, LoginType, bool, const auto&) {
    // Once the manager has taken the login in (it hears the same event).
    if (success) invoke(0.1f, [this] { Load(); });
  }));
  // The handler keeps the list's address and a position and looks the tile up at tap time, so the
  // tiles must keep their places after this.
  for (auto* list : {&panel.themes, &panel.backs})
    for (std::size_t i = 0; i < list->size(); ++i)
      bindClick(subscriptions_, (*list)[i].button, [this, list, i] { TapTile((*list)[i]); });
}

// The handlers hold a bare this, and the login event belongs to the backend manager rather than to
// this window, so the subscriptions must not outlast the component's active time.
void UIShopWindow::onDisable() { subscriptions_.clear(); }

void UIShopWindow::Open() {
  auto* c = controller.get();
  if (!c) return;
  rt::Handle<UIShopWindow> self(this);
  // Cleared before Load, which may set a message of its own; the other way round, the notice about
  // loading or a missing connection would be wiped.
  SetMessage("");
  Load();
  // Paints what is known already, perhaps prices from an earlier visit, without waiting for the
  // answer.
  Show();
  c->ShowWindow(UIWindows::ShopWindow, [self](UIWindow&) {
    if (auto* w = self.get()) w->Show();
  });
}

void UIShopWindow::Close() {
  if (auto* c = controller.get()) c->HideWindow(UIWindows::ShopWindow);
}

// Once shop_ is filled, a reload runs silently and the old figures stay until the answer. A failed
// reload keeps them too and only shows a message.
void UIShopWindow::Load() {
  auto* backend = services.backend.get();
  rt::Handle<UIShopWindow> self(this);
  const bool sent = backend && backend->shop().GetShop([self](bool ok, const backend::ShopResult& shop, const auto&) {
    auto* w = self.get();
    if (!w) return;
    if (ok) {
      w->shop_ = shop;
      // Only the first load puts up the loading notice, so a silent reload does not erase a
      // message such as the one after choosing an item.
      if (w->loading_) w->SetMessage("");
    } else {
      w->SetMessage(rt::tr("The shop could not be reached. Try again later."));
    }
    w->loading_ = false;
    w->Show();
  });
  if (!sent) {
    SetMessage(rt::tr("The shop needs the connection"));
  } else if (!shop_) {
    SetMessage(rt::tr("Loading the shop..."));
    loading_ = true;
  }
}

bool UIShopWindow::owns(const std::string& itemId) const {
  // An empty id marks a free tile, which counts as owned even before the shop has answered.
  if (itemId.empty()) return true;
  return shop_ && std::find(shop_->inventory.begin(), shop_->inventory.end(), itemId) != shop_->inventory.end();
}

std::optional<int> UIShopWindow::priceOf(const std::string& itemId) const {
  // No value means either that the shop is not loaded or that the item is not on sale. TapTile
  // tells the two apart by testing shop_ first.
  if (!shop_) return std::nullopt;
  for (const auto& i : shop_->items)
    if (i.itemId == itemId) return i.price;
  return std::nullopt;
}

std::string UIShopWindow::NameOf(const std::string& itemId) const {
  for (const auto* list : {&panel.themes, &panel.backs})
    for (const auto& t : *list)
      if (t.itemId == itemId)
        if (auto* n = t.name.get()) return n->text();
  // Reached when no tile with this id has a name label; the dialog then shows the id itself.
  return itemId;
}

void UIShopWindow::TapTile(const ShopTileParts& tile) {
  // Comes before the connection checks, because putting an owned item in use only writes a
  // preference.
  if (owns(tile.itemId)) {
    Choose(tile);
    return;
  }
  auto* backend = services.backend.get();
  if (!backend || !Game::isConnectedToInternet() || !backend->loggedInToCurrentSession()) {
    SetMessage(rt::tr("The shop needs the connection"));
    return;
  }
  // Without prices the tap only starts a load and buys nothing; the player taps again once prices
  // are there.
  if (!shop_) {
    Load();
    if (!shop_ && !loading_) SetMessage(rt::tr("The shop needs the connection"));
    return;
  }
  const auto price = priceOf(tile.itemId);
  if (!price) {
    SetMessage(rt::tr("Not for sale right now"));
    return;
  }
  // A price equal to the balance is allowed: with 300 coins an item for 300 goes on to the dialog,
  // and one for 301 is refused here.
  if (*price > shop_->balance) {
    SetMessage(rt::fill(rt::tr("Not enough coins: {price} needed"), {{"price", rt::num(*price)}}));
    return;
  }
  // Copied because the dialog is answered after this method has returned.
  const std::string itemId = tile.itemId;
  const std::string body = tile.themeId.empty() ? rt::tr("The {item} card back for {price} coins")
                                                 : rt::tr("The {item} card theme for {price} coins");
  rt::Handle<UIShopWindow> self(this);
  DialogBox::Show(rt::fill(rt::tr("Buy {item}?"), {{"item", NameOf(itemId)}}),
                  rt::fill(body, {{"item", NameOf(itemId)}, {"price", rt::num(*price)}}), rt::tr("Buy"),
                  rt::tr("Cancel"),
                  [self, itemId](bool buy, bool) {
                    if (auto* w = self.get(); w && buy) w->Buy(itemId);
                  });
}

void UIShopWindow::Buy(const std::string& itemId) {
  // One purchase at a time, whichever item it is for.
  if (buying_) return;
  auto* backend = services.backend.get();
  // try_emplace keeps a key already stored for the item, so a retry after an unanswered attempt
  // sends the same key and can be recognised as the same purchase instead of a second one. The
  // fresh key is used only when none is waiting.
  auto key = pendingKeys_.try_emplace(itemId, backend::BackendClient::newRequestKey()).first->second;
  rt::Handle<UIShopWindow> self(this);
  const bool sent =
      backend && backend->shop().BuyShopItem(itemId, key, [self, itemId](bool ok, const backend::ShopResult& shop,
                                                                  const std::optional<BackendManager::Error>& error) {
        auto* w = self.get();
        if (!w) return;
        w->buying_ = false;
        if (ok) {
          // The purchase is settled, so its key must not be used again.
          w->pendingKeys_.erase(itemId);
          w->shop_ = shop;
          // A repeated answer reports a purchase made by an earlier attempt, so it brings no
          // second jingle.
          if (auto* b = w->services.backend.get(); b && !shop.repeated) b->PlayCoinJingle();
          // The bought item is put in use straight away; Choose also replaces the message and
          // repaints, hence the early return.
          for (const auto* list : {&w->panel.themes, &w->panel.backs})
            for (const auto& t : *list)
              if (t.itemId == itemId) w->Choose(t);
          return;
        }
        using Code = backend::BackendErrorCode;
        // A failure without details counts as unknown, which keeps the key, since the purchase may
        // have gone through.
        const Code code = error ? error->error : Code::UnknownError;
        // A definite refusal ends the purchase; an unanswered one keeps its key for the retry.
        if (code != Code::ServiceUnavailable && code != Code::StorageBusy && code != Code::InternalError &&
            code != Code::UnknownError)
          w->pendingKeys_.erase(itemId);
        if (code == Code::InsufficientFunds) w->SetMessage(rt::tr("Not enough coins"));
        else if (code == Code::ItemOwned) w->Load();
        else if (code == Code::ServiceUnavailable) w->SetMessage(rt::tr("The shop needs the connection"));
        else w->SetMessage(rt::tr("The purchase did not go through. Try again."));
        w->Show();
      });
  if (!sent) {
    SetMessage(rt::tr("The shop needs the connection"));
    return;
  }
  // Raised only when a request is on its way; the answer lowers it, on success and failure alike.
  buying_ = true;
  SetMessage(rt::tr("Buying..."));
}

// Theme and back are stored separately, so choosing one leaves the other as it was.
void UIShopWindow::Choose(const ShopTileParts& tile) {
  if (!tile.themeId.empty()) {
    PlayerPreference::cardTheme(tile.themeId);
  } else {
    PlayerPreference::cardBack(tile.backId);
  }
  PlayerPreference::Flush();
  const std::string name = tile.name.get() ? tile.name->text() : std::string();
  SetMessage(rt::fill(tile.themeId.empty() ? rt::tr("{item} back from the next deal") : rt::tr("{item} cards from the next deal"),
                      {{"item", name}}));
  Show();
}

void UIShopWindow::SetMessage(const std::string& text) {
  // The text is kept even if the panel has no message label.
  message_ = text;
  if (auto* l = panel.message.get()) l->setText(text);
}

void UIShopWindow::Show() {
  const auto& s = panel.style;
  if (auto* l = panel.balance.get())
    l->setText(rt::num(shop_ ? shop_->balance : PlayerProfile::totalCoins()));
  // Looked up with no back of the player's choosing, so that the look gives the theme's own back
  // for the preview at the end. That preview goes to the first back tile, which therefore has to
  // be the one for the theme's own back.
  const CardLook look = CardThemes::lookFor(PlayerPreference::cardTheme(), "");
  for (auto* list : {&panel.themes, &panel.backs})
    for (auto& t : *list) {
      const bool owned = owns(t.itemId), inUse = InUse(t);
      if (auto* bg = t.background.get()) bg->setColor(inUse ? s.gold : s.mist);
      // The tick marks bought items only; free tiles are owned too but go without it.
      if (auto* tick = t.tick.get()) tick->sceneObject().setActive(owned && !t.itemId.empty());
      const auto price = priceOf(t.itemId);
      if (auto* coin = t.coin.get()) coin->sceneObject().setActive(!owned && price.has_value());
      // The first case that fits wins: in use, owned, price, then a dash when no price is known.
      // The spaces before the price leave room for the coin.
      if (auto* st = t.status.get())
        st->setText(inUse ? rt::tr("In use") : owned ? rt::tr("Owned") : price ? "   " + rt::num(*price) : "-");
    }
  // The theme's own back shows the back of the theme in use.
  if (!panel.backs.empty())
    if (auto* p = panel.backs.front().preview.get()) p->setSprite(look.theme ? look.theme->back : "art/card_back.svg");
}
