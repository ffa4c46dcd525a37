// UITransparentButton: an invisible hit area. It draws nothing but takes every pointer hit
// inside its rect, so a button can react over an area that shows nothing. Main thread only.
#pragma once

#include "runtime/Graphic.h"

class UITransparentButton : public rt::Graphic {
 public:
  UITransparentButton() : rt::Graphic(true) { setColor({1, 1, 1, 0}); }
};
