// Layout of the shop window on the 1080 x 1920 design: two rows of four tiles, themes over
// backs, between the balance and the message line.
#include "ui/panels/ShopPanels.h"

#include "cardgame/CardThemes.h"
#include "runtime/Translator.h"
#include "ui/DefaultButton.h"
#include "ui/panels/PanelKit.h"
#include "ui/panels/WindowPanels.h"

using namespace panelkit;

namespace {

// Builds the shop window once and hands back a ShopWindowPanel whose handles reach the parts that
// change later. The tile helper makes each item in a starting state: no status text and a hidden
// tick. buildShopWindow then sets the ids that tell one tile from another and files the tile under
// themes or backs. Balance, status and message text stay empty here, so the holder of the panel
// has to fill them in.
const rt::Vec2 kTop{0.5f, 1};
const rt::Vec2 kBottom{0.5f, 0};
constexpr float kTileWidth = 206, kTileHeight = 310, kTilePitch = 216;

// Taps are meant for the Button on the tile's root, so the pictures, coin and tick laid over it
// are taken out of raycasts. The three id strings are left empty for the caller to set on the
// returned copy.
ShopTileParts tile(rt::SceneObject& card, const std::string& name, float x, float y, const std::string& caption,
                   const std::string& preview, const std::string& picture, const PanelStyle& s) {
  ShopTileParts t;
  auto& o = node(card, name, {x, y}, {kTileWidth, kTileHeight}, kTop);
  auto& bg = image(o, s.buttonSprite, s.mist, true);
  auto& b = o.addComponent<rt::Button>();
  b.setTargetImage(&bg);
  t.button = &b;
  t.background = &bg;
  auto& card_ = node(o, "Preview", {0, -14}, {116, 162}, kTop);
  t.preview = &image(card_, preview, s.white);
  t.preview->setPreserveAspect(true);
  t.preview->setRaycastTarget(false);
  auto& pic = image(node(card_, "Picture", {0, 0}, {100, 100}), picture, s.white);
  pic.setPreserveAspect(true);
  pic.setRaycastTarget(false);
  // An empty picture name, as the card backs pass, switches the object off but keeps its handle
  // set.
  pic.sceneObject().setActive(!picture.empty());
  t.picture = &pic;
  auto& tick = image(node(o, "Tick", {-6, -6}, {56, 56}, {1, 1}), "art/tick.svg", s.teal);
  tick.setRaycastTarget(false);
  tick.sceneObject().setActive(false);
  t.tick = &tick;
  auto& n = label(node(o, "Name", {0, 70}, {kTileWidth - 12, 52}, kBottom), caption, kMinCaptionSize, s.navy, true);
  n.setWrap(false);
  t.name = &n;
  auto& coin = image(node(o, "Coin", {-62, 16}, {44, 44}, kBottom), "art/coin.svg", s.white);
  coin.setPreserveAspect(true);
  coin.setRaycastTarget(false);
  t.coin = &coin;
  auto& st = label(node(o, "Status", {0, 12}, {kTileWidth - 12, 52}, kBottom), "", kMinCaptionSize, s.ink, false);
  st.setWrap(false);
  t.status = &st;
  return t;
}

}  // namespace

ShopWindowPanel buildShopWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  ShopWindowPanel p;
  // The style is copied because s may be the default argument, a temporary that ends with the
  // call.
  p.style = s;
  auto& card = windowCard(canvas, UIWindows::ShopWindow, 1260, rt::tr("Shop"), s, p.window);

  auto& balance = node(card, "ShopBalance", {0, -148}, {400, 60}, kTop);
  image(node(balance, "Coin", {0, 0}, {52, 52}, {0, 0.5f}), "art/coin.svg", s.white).setPreserveAspect(true);
  p.balance = &label(node(balance, "Value", {64, 0}, {336, 60}, {0, 0.5f}), "", s.bodySize, s.navy, true);
  p.balance->setAlignment(rt::TextAlign::Left);

  const float x0 = -1.5f * kTilePitch;
  auto& themesHeading = label(node(card, "ShopThemesHeading", {0, -214}, {860, 50}, kTop), rt::tr("Card themes"),
                              kMinBodySize, s.navy, true);
  (void)themesHeading;
  const auto& themes = CardThemes::themes();
  // Four columns fit: with x0 = -324 the tiles stand at -324, -108, 108 and 324, 10 apart. Further
  // themes get no tile.
  for (std::size_t i = 0; i < themes.size() && i < 4; ++i) {
    const CardTheme& t = themes[i];
    const bool classic = t.id == CardThemes::kClassic;
    auto parts = tile(card, "ShopTheme_" + t.id, x0 + static_cast<float>(i) * kTilePitch, -268, rt::trc("shop item", t.name),
                      "art/card_face.svg", classic ? "art/king.svg" : t.pictures.front(), s);
    // A theme other than the classic one needs at least one picture, since the first stands for it
    // on the tile.
    parts.itemId = classic ? "" : CardThemes::themeItem(t.id);
    parts.themeId = t.id;
    p.themes.push_back(parts);
  }

  label(node(card, "ShopBacksHeading", {0, -592}, {860, 50}, kTop), rt::tr("Card backs"), kMinBodySize, s.navy, true);
  auto own = tile(card, "ShopBack_own", x0, -646, rt::trc("shop item", "Matching"), "art/card_back.svg", "", s);
  // All ids stay empty on this tile. It takes the first place, so p.backs[i + 1] belongs to
  // CardThemes::backs()[i].
  p.backs.push_back(own);
  const auto& backs = CardThemes::backs();
  // The own-back tile holds column 0, which leaves three; i = 2 lands in column 3 at x = 324.
  for (std::size_t i = 0; i < backs.size() && i < 3; ++i) {
    const CardBack& b = backs[i];
    auto parts = tile(card, "ShopBack_" + b.id, x0 + static_cast<float>(i + 1) * kTilePitch, -646, rt::trc("shop item", b.name), b.sprite,
                      "", s);
    parts.itemId = CardThemes::backItem(b.id);
    parts.backId = b.id;
    p.backs.push_back(parts);
  }

  p.message = &label(node(card, "ShopMessage", {0, -966}, {860, 56}, kTop), "", kMinBodySize, s.hint, true);
  p.closeButton = textButton(card, "ShopCloseButton", {0, 34}, {s.buttonWidth, s.buttonHeight}, rt::tr("Close"), s.teal,
                             s.white, s, kBottom).button;
  p.closeButton->sceneObject().addComponent<DefaultButton>();
  return p;
}
