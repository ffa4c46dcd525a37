// Tweens are owned by this component (its life token), so they stop when it is destroyed but
// not when it is merely disabled.
#include "ui/layout/UIAnimator.h"

#include "runtime/Image.h"
#include "runtime/Rect.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"

// The capture has to come before Play moves the object to translateFrom, or the start position
// would be taken as the target. A translateToCurPos whose x was already set is kept.
void UIAnimator::awake() {
  if (translateToCurrentPostion && translateToCurPos.x == kUncaptured)
    translateToCurPos = rect().anchoredPosition();
}

// Caches the graphic on first success, so a later change of componentType has no effect while the
// handle holds. When nothing is found the handle stays empty and the next Play searches again.
void UIAnimator::fetchGraphic() {
  if (graphic_) return;
  rt::Graphic* g = nullptr;
  if (componentType == ComponentType::Image) g = sceneObject().getComponent<rt::Image>();
  else g = sceneObject().getComponent<rt::TextLabel>();
  graphic_ = g;
}

// Applies the settings the four channels share. A negative delay counts as 0, and a Once tween
// gets no loop call at all.
void UIAnimator::configure(rt::TweenHandle tween, TweenType type, LoopType loop, float delay) {
  tween.ease(type).delay(delay < 0 ? 0 : delay);
  if (loop != LoopType::Once) tween.loop(loop, -1);
}

// The graphic is fetched first because the colour snap and the colour tween both depend on it. The
// snaps are made directly, not left to the tweens, so a channel with a delay of 0.5 already shows
// its start value during that half second.
void UIAnimator::Play() {
  fetchGraphic();
  auto& r = rect();
  if (translate) r.setAnchoredPosition(translateFrom);
  if (rotate) r.setLocalRotation(rotateZFrom);
  if (scale) r.setLocalScale({scaleFrom, 0});
  if (color && graphic_) graphic_->setColor(colorFrom);

  auto& tweener = runtime().tweener();
  if (translate) {
    // The target is chosen once per Play; changing either field afterwards affects the next Play
    // only.
    rt::Vec2 to = translateToCurrentPostion ? translateToCurPos : translateTo;
    configure(tweener.to<rt::Vec2>(this, translateFrom, to, translateTime,
                                   [this](const rt::Vec2& p) { rect().setAnchoredPosition(p); }),
              translateTweenType, translateLoopType, translateDelay);
  }
  if (scale) {
    configure(tweener.to<rt::Vec2>(this, scaleFrom, scaleTo, scaleTime,
                                   [this](const rt::Vec2& s) { rect().setLocalScale({s, 0}); }),
              scaleTweenType, scaleLoopType, scaleDelay);
  }
  if (rotate) {
    configure(tweener.to<float>(this, rotateZFrom, rotateZTo, rotateTime,
                                [this](const float& z) { rect().setLocalRotation(z); }),
              rotateTweenType, rotateLoopType, rotateDelay);
  }
  if (color && graphic_) {
    configure(tweener.to<rt::Color>(this, colorFrom, colorTo, colorTweenTime,
                                    [this](const rt::Color& c) {
                                      // The handle is resolved on every step, so a step that finds
                                      // no graphic does nothing.
                                      if (auto* g = graphic_.get()) g->setColor(c);
                                    }),
              colorTweenType, colorLoopType, colorTweenDelay);
  }
}

// Reads the flags and start values as they are now, so edits made since Play decide what is
// restored.
void UIAnimator::onDisable() {
  auto& r = rect();
  if (translate) r.setAnchoredPosition(translateFrom);
  if (rotate) r.setLocalRotation(rotateZFrom);
  if (scale) r.setLocalScale({scaleFrom, 0});
  if (color && graphic_) graphic_->setColor(colorFrom);
}

// These read the live rect, so a copy made during a tween takes the in-between value.
void UIAnimator::CopyPositionToFrom() { translateFrom = rect().anchoredPosition(); }
void UIAnimator::CopyPositionToTo() { translateTo = rect().anchoredPosition(); }
void UIAnimator::CopyScaleToFrom() { scaleFrom = rect().localScale().xy(); }
void UIAnimator::CopyScaleToTo() { scaleTo = rect().localScale().xy(); }
void UIAnimator::CopyRotationToFrom() { rotateZFrom = rect().localRotation(); }
void UIAnimator::CopyRotationToTo() { rotateZTo = rect().localRotation(); }
