// Small builders the panel layouts share: placed nodes, labels, tinted buttons and the window
// frame (backdrop, card, title). They only create objects and components; nothing here keeps
// state. Main thread only, during scene set-up.
#pragma once

#include <string>

#include "runtime/Button.h"
#include "runtime/Image.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "ui/panels/PanelStyle.h"

namespace panelkit {

// A child at `pos` with `size`, anchored (and pivoted) at `anchor` of its parent.
rt::SceneObject& node(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size,
                      rt::Vec2 anchor = {0.5f, 0.5f});
// A child covering its parent, inset by `inset` on every side.
rt::SceneObject& stretched(rt::SceneObject& parent, const std::string& name, float inset = 0);

rt::Image& image(rt::SceneObject& object, const std::string& sprite, rt::Color tint = {}, bool hits = false);
rt::TextLabel& label(rt::SceneObject& object, const std::string& text, float size, rt::Color color,
                     bool bold = false);

struct ButtonParts {
  rt::SceneObject* object = nullptr;
  rt::Button* button = nullptr;
  rt::TextLabel* caption = nullptr;  // null for icon buttons
};
// A pill button tinted `tint` with a bold caption.
ButtonParts textButton(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size,
                       const std::string& caption, rt::Color tint, rt::Color captionColor,
                       const PanelStyle& style, rt::Vec2 anchor = {0.5f, 0.5f});
// A round button tinted `tint` with a white icon.
ButtonParts iconButton(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, float size,
                       const std::string& icon, rt::Color tint, const PanelStyle& style,
                       rt::Vec2 anchor = {0.5f, 0.5f});

struct SwitchParts {
  rt::SceneObject* object = nullptr;  // named `name`, the whole touch target
  rt::Button* button = nullptr;
  rt::SceneObject* tickMark = nullptr;  // the "on" art, shown while switched on
};
// An on/off switch: its art (150 x 80) centred in a touch target of `size`, which takes the tap.
SwitchParts switchControl(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size,
                          rt::Vec2 anchor, const PanelStyle& style);

struct WindowFrame {
  rt::SceneObject* root = nullptr;  // full-screen, carries the AlphaGroup
  rt::SceneObject* card = nullptr;  // the panel card; content goes here
  rt::TextLabel* title = nullptr;
};
// A pop-up window: a backdrop that takes the taps behind it, a centred card of `height` that
// scales down to fit a smaller screen (ScreenFit), and a title at its top.
WindowFrame windowFrame(rt::SceneObject& canvas, const std::string& name, float height,
                        const std::string& title, const PanelStyle& style);

}  // namespace panelkit
