// The entry holds observers only: its images belong to its own object tree.
#include "ui/UIGuestAvatar.h"

void UIGuestAvatar::SetAvatar(const std::string& sprite) {
  if (auto* image = avatarSprite.get()) image->setSprite(sprite);
}
