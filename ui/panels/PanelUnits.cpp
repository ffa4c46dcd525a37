// Refit from the parent's current size: layout is computed on demand, so this is cheap.
#include "ui/panels/PanelUnits.h"

#include "runtime/Rect.h"

void PanelUnits::fit() {
  rt::Rect& r = rect();
  rt::Rect* parent = r.parent();
  if (!parent) return;
  r.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  r.setPivot({0.5f, 0.5f});
  r.setAnchoredPosition({0, 0});
  r.setLocalScale({scale_, scale_, 1});
  r.setSizeDelta(parent->size() / scale_);
}
