#include "runtime/Image.h"

#include "runtime/Rect.h"

namespace rt {

void Image::setNativeSize() {
  if (!nativeSize_) return;
  Rect& r = rect();
  // The rect's size becomes the native size whatever its anchor span.
  Vec2 span = r.size() - r.sizeDelta();
  r.setSizeDelta(*nativeSize_ - span);
}

}  // namespace rt
