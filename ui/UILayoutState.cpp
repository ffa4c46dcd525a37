// One walk of the interface tree (the one drawing uses), so what is reported is what is drawn.
#include "ui/UILayoutState.h"

#include <algorithm>
#include <cmath>

#include "runtime/AlphaGroup.h"
#include "runtime/Button.h"
#include "runtime/TextInput.h"
#include "runtime/TextLabel.h"
#include "runtime/UIWalk.h"
#include "ui/UILayers.h"

namespace {

// Rounds to one decimal, halves away from zero: 12.34 gives 12.3.
float tenth(float v) { return std::round(v * 10) / 10; }

nlohmann::json toJson(const ScreenBox& b) {
  return nlohmann::json::array({tenth(b.x0), tenth(b.y0), tenth(b.x1 - b.x0), tenth(b.y1 - b.y0)});
}

template <class T>
bool has(const rt::SceneObject& o) {
  // A disabled component does not count, so a switched-off button is not listed as a control.
  for (const auto& c : o.components())
    if (dynamic_cast<T*>(c.get()) && c->enabled()) return true;
  return false;
}

}  // namespace

// No clip is applied here, unlike for the controls and labels below.
nlohmann::json screenRectOf(const rt::SceneObject& object) { return toJson(boundsOf(object.rect().screenCorners())); }

nlohmann::json layoutState(rt::Runtime& runtime, const std::vector<std::pair<std::string, std::string>>& regions,
                           const TextFitter& fitter) {
  auto layers = nlohmann::json::array();
  auto controls = nlohmann::json::array();
  auto labels = nlohmann::json::array();
  nlohmann::json found = nlohmann::json::object();
  // Each requested key starts as null and stays so when no visible node has the region's object
  // name.
  for (const auto& r : regions) found[r.first] = nullptr;
  std::vector<rt::SceneObject*> roots;
  rt::walkUI(runtime, roots, [&](const rt::UINode& n) {
    if (n.alpha <= 0) return;
    const rt::SceneObject& o = *n.object;
    ScreenBox box = boundsOf(n.screenCorners());
    // Regions are matched before the clip test, so one scrolled out of sight still reports its
    // full box. If several nodes share the name, the last one walked wins.
    for (const auto& r : regions)
      if (o.name() == r.second) found[r.first] = toJson(box);
    if (isUILayer(o)) {
      // A window reports its card: the backdrop behind it covers the screen only to take taps.
      const rt::SceneObject* shown = o.findChild("Card");
      if (shown && shown->activeSelf()) box = boundsOf(shown->rect().screenCorners());
      layers.push_back({{"name", o.name()}, {"rect", toJson(box)}});
    }
    // The cut changes box itself, so controls and labels report just their visible part; layers
    // were added above with the uncut box.
    if (!clipTo(box, n.clip)) return;  // scrolled out of sight
    const std::string layer = layerOf(o).name();
    if (has<rt::Button>(o) || has<rt::TextInput>(o))
      controls.push_back({{"name", o.name()}, {"layer", layer}, {"rect", toJson(box)}});
    if (auto* l = o.getComponent<rt::TextLabel>(); l && l->enabled() && !l->text().empty())
    {
      // The root of the determinant is the mean scale of both axes: 4 by 1 gives 2. Rotation does
      // not alter it, and fabs covers a mirrored transform.
      const float worldScale = std::sqrt(std::fabs(n.world.a * n.world.d - n.world.b * n.world.c));
      const float size = l->fontSize() * worldScale * n.scaleFactor;
      // Without a fitter, the drawn size equals the requested one.
      float drawn = size;
      if (fitter) {
        // As the renderer asks: whole pixels, the box of the rect's own (unclipped) sides.
        const auto c = n.screenCorners();
        // Side lengths are measured between corners, so a rotated label keeps its own width and
        // height instead of those of its bounding box.
        const float w = std::hypot(c[2].x - c[1].x, c[2].y - c[1].y), h = std::hypot(c[0].x - c[1].x, c[0].y - c[1].y);
        drawn = static_cast<float>(fitter(l->text(), std::max(1, static_cast<int>(std::lround(size))), l->bold(),
                                          l->wrap(), static_cast<int>(std::floor(w)), static_cast<int>(std::floor(h)),
                                          l->ellipsis()));
      }
      // The parent's name goes in front, so a Title under Card is listed as Card/Title; without a
      // parent the bare name is used.
      labels.push_back({{"name", (o.parent() ? o.parent()->name() + "/" : std::string()) + o.name()},
                        {"layer", layer},
                        {"rect", toJson(box)},
                        {"size", tenth(size)},
                        {"drawn", tenth(drawn)},
                        {"text", l->text()}});
    }
  });
  return {{"screen", {runtime.screenWidth(), runtime.screenHeight()}},
          {"layers", layers},
          {"controls", controls},
          {"labels", labels},
          {"regions", found}};
}
