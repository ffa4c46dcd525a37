// UIAnimator: plays position, scale, rotation and colour tweens of its own object each time the
// object is enabled, after snapping the enabled channels to their start values; disabling
// snaps them back to the start values (running tweens are left to run out). The colour
// channel drives the Image or the TextLabel on the object (componentType) and is skipped when
// there is none. Main thread only.
#pragma once

#include <limits>

#include "runtime/Component.h"
#include "runtime/DrawList.h"
#include "runtime/Easing.h"
#include "runtime/Graphic.h"
#include "runtime/Handle.h"
#include "runtime/Math.h"
#include "runtime/Tweener.h"

class UIAnimator : public rt::Component {
 public:
  using TweenType = rt::EaseType;
  using LoopType = rt::LoopType;
  enum class ComponentType { Image = 0, Text = 1 };
  // "Nothing captured yet" marker of translateToCurPos.
  static constexpr float kUncaptured = std::numeric_limits<float>::denorm_min();

  bool translate = false;
  rt::Vec2 translateFrom{0, 0};
  rt::Vec2 translateTo{0, 0};
  rt::Vec2 translateToCurPos{kUncaptured, kUncaptured};
  bool translateToCurrentPostion = false;
  TweenType translateTweenType = TweenType::Linear;
  LoopType translateLoopType = LoopType::Once;
  float translateTime = 1.0f;
  float translateDelay = 0;

  bool scale = false;
  rt::Vec2 scaleFrom{0, 0};
  rt::Vec2 scaleTo{0, 0};
  TweenType scaleTweenType = TweenType::Linear;
  LoopType scaleLoopType = LoopType::Once;
  float scaleTime = 1.0f;
  float scaleDelay = 0;

  bool rotate = false;
  float rotateZFrom = 0;
  float rotateZTo = 0;
  TweenType rotateTweenType = TweenType::Linear;
  LoopType rotateLoopType = LoopType::Once;
  float rotateTime = 1.0f;
  float rotateDelay = 0;

  bool color = false;
  ComponentType componentType = ComponentType::Image;
  rt::Color colorFrom{1, 1, 1, 1};
  rt::Color colorTo{1, 1, 1, 1};
  TweenType colorTweenType = TweenType::Linear;
  LoopType colorLoopType = LoopType::Once;
  float colorTweenTime = 1.0f;
  float colorTweenDelay = 0;

  void awake() override;
  void onEnable() override { Play(); }
  void onDisable() override;

  // Snaps to the start values and starts one tween per enabled channel.
  void Play();

  // Authoring helpers: copy the current placement into a setting.
  void CopyPositionToFrom();
  void CopyPositionToTo();
  void CopyScaleToFrom();
  void CopyScaleToTo();
  void CopyRotationToFrom();
  void CopyRotationToTo();

 private:
  void fetchGraphic();
  void configure(rt::TweenHandle tween, TweenType type, LoopType loop, float delay);

  rt::Handle<rt::Graphic> graphic_;
};
