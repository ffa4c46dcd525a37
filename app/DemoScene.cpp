// Demo scene layout in UI units of a 1080 x 1920 reference screen (y up, centre anchors).
#include "app/DemoScene.h"

#include <string>

#include "runtime/Button.h"
#include "runtime/Camera.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "runtime/UIScaler.h"
#include "runtime/Translator.h"

namespace app {
namespace {

// Builds a canvas with a title at the top, a status line at the bottom and a grid of 20 cards
// between them, each with its own click handler. A tap runs from the card's button to its handler,
// which swaps the sprite, shows or hides the rank and suit, and writes the result to the status
// label that all cards share. The label is therefore built before the cards.
constexpr rt::Color kRed{0.80f, 0.15f, 0.20f, 1}, kInk{0.12f, 0.12f, 0.16f, 1};
constexpr const char* kRanks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
constexpr const char* kSuits[] = {"heart", "spade", "diamond", "club"};
constexpr const char* kPictures[] = {"art/jack.svg", "art/queen.svg", "art/king.svg"};

// Turns its card over on a click; keeps the click subscription for as long as it is enabled.
class DemoCard : public rt::Component {
 public:
  // Keeps handles rather than references, and each use checks that its target still exists.
  DemoCard(int index, rt::Image& face, rt::TextLabel& status, rt::Button& button)
      : index_(index), face_(&face), status_(&status), button_(&button) {}
  void onEnable() override {
    if (auto* b = button_.get()) click_ = b->onClick.add([this] { turn(); });
  }
  // The click callback captures this, so the subscription must not outlast the enabled component.
  void onDisable() override { click_.reset(); }

 private:
  void turn() {
    auto* face = face_.get();
    if (!face) return;
    // The sprite path is the only record of which side is up, so it must match the path buildCard
    // starts with.
    bool showingFace = face->sprite() == "art/card_face.svg";
    face->setSprite(showingFace ? "art/card_back.svg" : "art/card_face.svg");
    // The children are the rank label and the suit picture, which must not show on the back.
    for (const auto& c : sceneObject().children()) c->setActive(!showingFace);
    if (auto* s = status_.get())
      s->setText(rt::fill(showingFace ? rt::tr("Card {n} turned down") : rt::tr("Card {n} turned up"),
                         {{"n", rt::num(index_)}}));
  }
  int index_;
  rt::Handle<rt::Image> face_;
  rt::Handle<rt::TextLabel> status_;
  rt::Handle<rt::Button> button_;
  rt::Subscription click_;
};

rt::SceneObject& child(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size) {
  auto& o = parent.createChild(name);
  o.rect().setAnchoredPosition(pos);
  o.rect().setSizeDelta(size);
  return o;
}

// With anchors on opposite corners, a zero size delta makes the object exactly as large as its
// parent.
void stretch(rt::SceneObject& o) {
  o.rect().setAnchors({0, 0}, {1, 1});
  o.rect().setSizeDelta({0, 0});
}

void buildCard(rt::SceneObject& grid, int index, rt::TextLabel& status) {
  int col = index % 4, row = index / 4;
  // Positions are centred on the grid: card 7 is column 3, row 1, so it sits at (360, 320).
  auto& card = child(grid, "Card" + std::to_string(index), {(col - 1.5f) * 240, (2 - row) * 320.0f}, {220, 300});
  auto& face = card.addComponent<rt::Image>("art/card_face.svg");
  auto& button = card.addComponent<rt::Button>();
  button.setTargetImage(&face);

  // Since 5 and 13 share no factor, the first 13 cards all differ in rank. Card 2 gets rank 10, a
  // red diamond jack.
  int rank = (index * 5) % 13, suit = index % 4;
  // Relies on the order of kSuits, where the red suits have even indexes.
  bool red = suit % 2 == 0;
  auto& label = child(card, "Rank", {-60, 105}, {90, 80});
  auto& text = label.addComponent<rt::TextLabel>(kRanks[rank], 56);
  text.setBold(true);
  text.setColor(red ? kRed : kInk);
  auto& pip = child(card, "Suit", {0, -10}, rank >= 10 ? rt::Vec2{170, 200} : rt::Vec2{120, 120});
  // Ranks 10 to 12 map to kPictures 0 to 2; lower ranks show their suit.
  pip.addComponent<rt::Image>(rank >= 10 ? kPictures[rank - 10] : "art/suit_" + std::string(kSuits[suit]) + ".svg")
      .setPreserveAspect(true);
  pip.getComponent<rt::Image>()->setRaycastTarget(false);

  card.addComponent<DemoCard>(index, face, status, button);
}

}  // namespace

void buildDemoScene(rt::Scene& scene) {
  scene.createObject("Main Camera").addComponent<rt::Camera>(true);
  auto& canvas = scene.createObject("Canvas");
  canvas.addComponent<rt::UIScaler>(rt::Vec2{1080, 1920}, 0.5f);

  auto& bg = canvas.createChild("Background");
  stretch(bg);
  bg.addComponent<rt::Image>().setColor({0.09f, 0.32f, 0.24f, 1});

  auto& title = child(canvas, "Title", {0, -110}, {1000, 120});
  // Anchored to the top edge, so the offset of -110 is measured down from there on any screen
  // height.
  title.rect().setAnchors({0.5f, 1}, {0.5f, 1});
  auto& titleText = title.addComponent<rt::TextLabel>("Memory", 84);
  titleText.setBold(true);

  auto& statusObj = child(canvas, "Status", {0, 90}, {1000, 80});
  statusObj.rect().setAnchors({0.5f, 0}, {0.5f, 0});
  auto& status = statusObj.addComponent<rt::TextLabel>(rt::tr("Tap a card to turn it"), 44);
  status.setColor({1, 1, 1, 0.9f});

  auto& grid = child(canvas, "Grid", {0, -20}, {960, 1580});
  for (int i = 0; i < 20; ++i) buildCard(grid, i, status);
}

}  // namespace app
