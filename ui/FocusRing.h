// FocusRing: the outline around whatever has the keyboard focus. Two bands, a light one inside
// a dark one, so that against any background one of them stands out by 3:1 or more (light art
// shows the dark band, dark art the light one). Put it on a child of a root drawn above every
// other layer; it builds its own bars, which take no pointer hits. show() puts it just outside
// a box of screen pixels (the light band against the box, the dark one around it) and keeps it
// there until the next show() or hide; it is kept thin so it does not cover a caption beside a
// control. The band width follows the screen's smaller side. Main thread only.
#pragma once

#include <array>

#include "runtime/Component.h"
#include "runtime/DrawList.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "ui/UILayers.h"

class FocusRing : public rt::Component {
 public:
  FocusRing(rt::Color dark, rt::Color light) : dark_(dark), light_(light) {}

  // Pixels of each band for a screen size.
  static float bandWidth(int screenWidth, int screenHeight);

  void show(const ScreenBox& box);
  void hide();
  bool shown() const { return shown_; }
  // The ring's outer edge in screen pixels while shown.
  const ScreenBox& outerBox() const { return outer_; }
  rt::Color dark() const { return dark_; }
  rt::Color light() const { return light_; }

  void awake() override;

 private:
  // Places bar `i` over the screen-pixel box `b`.
  void place(std::size_t i, const ScreenBox& b);

  rt::Color dark_, light_;
  std::array<rt::Handle<rt::SceneObject>, 8> bars_;  // dark top, bottom, left, right; then light
  ScreenBox outer_;
  bool shown_ = false;
};
