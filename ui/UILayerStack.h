// UILayerStack: the one list of the layers over the game, bottom to top in the order they came
// up: screens and windows (a UIFadePanel from the first step of its fade-in to the end of its
// fade-out, i.e. while it is active and enabled), the dialog and the loading overlay (from
// their show request until hidden), the toast and a full-screen ad. Each layer's owner pushes
// it when it comes up and pops it when it goes; whatever needs "what is on top" (the board's
// cover, the back key, the "way on" rule, the pause) asks the stack instead of walking the tree.
// A layer whose object is destroyed is gone from the stack at once. The player's pause lasts
// while a window is up: once none is (at the stack's frame update), the stack ends it, so a
// pause window closed any way (its control, the back key) lets the game run again.
//
// One per game scene, on its canvas (panels under it find it as their ancestor; the dialog and
// the ad network, which live elsewhere, are wired by the scene set-up). Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/SceneObject.h"

class UILayerStack : public rt::Component {
 public:
  enum class Kind { Screen, Window, Dialog, Loading, Toast, FullScreenAd };

  struct Layer {
    Kind kind;
    rt::Handle<rt::SceneObject> object;  // empty for a layer without one of its own (the ad)
    bool withObject;
    bool leaving = false;  // fading out: no longer up, still drawn
  };

  // Puts the layer on top (moving it there when it is already on the stack). `object` may be
  // null: the layer is then known by its kind alone.
  void push(Kind kind, const rt::SceneObject* object = nullptr);
  // Takes the layer off; nothing when it is not on the stack.
  void pop(Kind kind, const rt::SceneObject* object = nullptr);
  // Pushes or pops.
  void set(Kind kind, const rt::SceneObject* object, bool up) { up ? push(kind, object) : pop(kind, object); }
  // The layer starts fading out: it is no longer up (has, coversBoard, layers and top leave it
  // out) but stays drawn until popped, so what reads the screen still finds it there.
  void leave(Kind kind, const rt::SceneObject* object);

  // `object` is the object of a layer on the stack, up or leaving.
  bool holds(const rt::SceneObject& object) const;
  // The nearest object at or above `object` that holds() says is a layer, else null.
  const rt::SceneObject* layerOf(const rt::SceneObject& object) const;

  bool has(Kind kind) const;
  bool has(Kind kind, const rt::SceneObject& object) const;
  // A window, the dialog, the loading overlay or a full-screen ad is up: the game's board is
  // covered (screens and the toast do not cover it).
  bool coversBoard() const;
  // The layers that are up, bottom to top.
  std::vector<Layer> layers() const;
  // The topmost layer, or null when the stack is empty.
  const Layer* top() const;

  void update() override;

 private:
  void prune() const;
  std::vector<Layer>::iterator find(Kind kind, const rt::SceneObject* object);

  mutable std::vector<Layer> layers_;
};
