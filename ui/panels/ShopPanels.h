// The shop window: the coin balance, a tile per card theme and per card back (named
// "ShopTheme_" + id and "ShopBack_" + id; "ShopBack_own" is the theme's own back), a line for
// what happens ("ShopMessage") and "ShopCloseButton". A tile shows its item, its name, and its
// price or "Owned" / "In use", with a tick once owned.
#pragma once

#include <string>
#include <vector>

#include "runtime/Button.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "ui/UIWindow.h"
#include "ui/panels/PanelStyle.h"

struct ShopTileParts {
  std::string itemId;  // as the server names it; "" for what everyone owns (classic, own back)
  std::string themeId, backId;  // the choice the tile makes (one of them set; own back: both "")
  rt::Handle<rt::Button> button;
  rt::Handle<rt::Image> background, preview, picture, tick, coin;
  rt::Handle<rt::TextLabel> name, status;
};

struct ShopWindowPanel {
  rt::Handle<UIWindow> window;
  rt::Handle<rt::TextLabel> balance;
  std::vector<ShopTileParts> themes, backs;
  rt::Handle<rt::TextLabel> message;
  rt::Handle<rt::Button> closeButton;
  PanelStyle style;
};

ShopWindowPanel buildShopWindow(rt::SceneObject& canvas, const PanelStyle& style = {});
