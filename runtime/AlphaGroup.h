// AlphaGroup: fades and gates a whole subtree. Its alpha multiplies down into every graphic
// below it (nested groups multiply). interactable false keeps pointer handlers below from
// reacting (the hit is still taken, so nothing behind reacts either); blocksRaycasts false
// makes the subtree transparent to hits. A disabled group has no effect. Main thread only.
#pragma once

#include <algorithm>

#include "runtime/Component.h"

namespace rt {

class AlphaGroup : public Component {
 public:
  AlphaGroup() = default;
  explicit AlphaGroup(float alpha) : alpha_(std::clamp(alpha, 0.0f, 1.0f)) {}

  float alpha() const { return alpha_; }
  void setAlpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

}  // namespace rt
