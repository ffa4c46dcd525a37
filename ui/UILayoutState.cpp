// One walk of the interface tree (the one drawing uses), so what is reported is what is drawn.
#include "ui/UILayoutState.h"

#include <algorithm>
#include <cmath>

#include "runtime/AlphaGroup.h"
#include "runtime/Button.h"
#include "runtime/TextInput.h"
#include "runtime/TextLabel.h"
#include "runtime/UIWalk.h"
#include "ui/UIFadePanel.h"

namespace {

struct Box {
  float x0, y0, x1, y1;
};

Box boundsOf(const std::array<rt::Vec2, 4>& c) {
  Box b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const auto& p : c) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

float tenth(float v) { return std::round(v * 10) / 10; }

nlohmann::json toJson(const Box& b) {
  return nlohmann::json::array({tenth(b.x0), tenth(b.y0), tenth(b.x1 - b.x0), tenth(b.y1 - b.y0)});
}

bool underPanel(const rt::SceneObject& o) {
  for (const rt::SceneObject* p = o.parent(); p; p = p->parent())
    if (p->getComponent<UIFadePanel>()) return true;
  return false;
}

// A layer: a screen or window; a faded group that is not part of one (dialog, loading, toast);
// or a picture drawn straight on a root (an ad's banner or full-screen panel).
bool isLayer(const rt::SceneObject& o) {
  if (o.getComponent<UIFadePanel>()) return true;
  if (o.getComponent<rt::AlphaGroup>() && o.parent() && !underPanel(o)) return true;
  return o.parent() && !o.parent()->parent() && o.getComponent<rt::Image>();
}

// The nearest enclosing layer, else the root.
const rt::SceneObject* layerOf(const rt::SceneObject& o) {
  const rt::SceneObject* p = &o;
  for (; p->parent(); p = p->parent())
    if (isLayer(*p)) return p;
  return p;
}

template <class T>
bool has(const rt::SceneObject& o) {
  for (const auto& c : o.components())
    if (dynamic_cast<T*>(c.get()) && c->enabled()) return true;
  return false;
}

}  // namespace

nlohmann::json screenRectOf(const rt::SceneObject& object) { return toJson(boundsOf(object.rect().screenCorners())); }

nlohmann::json layoutState(rt::Runtime& runtime, const std::vector<std::pair<std::string, std::string>>& regions) {
  auto layers = nlohmann::json::array();
  auto controls = nlohmann::json::array();
  auto labels = nlohmann::json::array();
  nlohmann::json found = nlohmann::json::object();
  for (const auto& r : regions) found[r.first] = nullptr;
  std::vector<rt::SceneObject*> roots;
  rt::walkUI(runtime, roots, [&](const rt::UINode& n) {
    if (n.alpha <= 0) return;
    const rt::SceneObject& o = *n.object;
    Box box = boundsOf(n.screenCorners());
    for (const auto& r : regions)
      if (o.name() == r.second) found[r.first] = toJson(box);
    if (isLayer(o)) {
      // A window reports its card: the backdrop behind it covers the screen only to take taps.
      const rt::SceneObject* shown = o.findChild("Card");
      if (shown && shown->activeSelf()) box = boundsOf(shown->rect().screenCorners());
      layers.push_back({{"name", o.name()}, {"rect", toJson(box)}});
    }
    if (n.clip.enabled) {
      box = {std::max(box.x0, n.clip.x), std::max(box.y0, n.clip.y), std::min(box.x1, n.clip.x + n.clip.w),
             std::min(box.y1, n.clip.y + n.clip.h)};
      if (box.x1 <= box.x0 || box.y1 <= box.y0) return;  // scrolled out of sight
    }
    const std::string layer = layerOf(o)->name();
    if (has<rt::Button>(o) || has<rt::TextInput>(o))
      controls.push_back({{"name", o.name()}, {"layer", layer}, {"rect", toJson(box)}});
    if (auto* l = o.getComponent<rt::TextLabel>(); l && l->enabled() && !l->text().empty())
    {
      const float worldScale = std::sqrt(std::fabs(n.world.a * n.world.d - n.world.b * n.world.c));
      labels.push_back({{"name", (o.parent() ? o.parent()->name() + "/" : std::string()) + o.name()},
                        {"layer", layer},
                        {"rect", toJson(box)},
                        {"size", tenth(l->fontSize() * worldScale * n.scaleFactor)},
                        {"text", l->text()}});
    }
  });
  return {{"screen", {runtime.screenWidth(), runtime.screenHeight()}},
          {"layers", layers},
          {"controls", controls},
          {"labels", labels},
          {"regions", found}};
}
