/*
 * Fills a recycled leaderboard cell. The first bind finds the row's parts and hooks its buttons;
 * later binds only rewrite names, texts, colour and sprite. The tap handlers read row_ when they
 * fire, so a reused cell reports the row it shows now.
 */
#include "ui/LeaderboardCell.h"

#include "runtime/Format.h"
#include "runtime/SceneObject.h"
#include "runtime/Translator.h"

void LeaderboardCell::UpdateContent(const LeaderboardRow& row) {
  if (!found_) {
    parts_ = FindLeaderboardRowParts(sceneObject());
    found_ = true;
    if (auto* b = parts_.button.get())
      tapped_ = b->onClick.add([this] {
        if (onTap) onTap(row_);
      });
    if (auto* b = parts_.watch.get())
      watched_ = b->onClick.add([this] {
        if (onWatch) onWatch(row_);
      });
  }
  row_ = row;
  sceneObject().setName("LeaderboardRow" + rt::str(row.position));
  if (auto* b = parts_.watch.get()) b->sceneObject().setName("WatchButton" + rt::str(row.position));
  if (auto* l = parts_.position.get()) l->setText(rt::num(row.position));
  if (auto* l = parts_.name.get()) l->setText(row.name.empty() ? std::string("Player") : row.name);
  if (auto* l = parts_.value.get()) l->setText(rt::num(row.value));
  if (auto* bg = parts_.background.get()) bg->setColor(row.me ? ownRowColor : rowColor);
  if (auto* img = parts_.avatar.get()) {
    std::string sprite = avatarOf ? avatarOf(row) : std::string();
    // An empty answer still sets a sprite, or the previous row's picture would stay.
    img->setSprite(sprite.empty() ? avatarPlaceholder : sprite);
  }
}
