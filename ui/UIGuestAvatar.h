// UIGuestAvatar: one entry of the sign-up window's avatar strip. The entry's object also
// carries the Button the scene controller binds to its avatar selection.
//
// avatarSprite shows the avatar picture, bgSprite is the background the controller tints with
// the selected or deselected colour. index is set by code when the strip is built (-1 until
// then). Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"

class UIGuestAvatar : public rt::Component {
 public:
  rt::Handle<rt::Image> avatarSprite;
  rt::Handle<rt::Image> bgSprite;
  int index = -1;  // into the game data's avatar list

  // Shows `sprite` in avatarSprite; nothing when that image is gone.
  void SetAvatar(const std::string& sprite);
};
