/*
 * Walks the UI tree once and writes one draw command for each visible image or label, in the order
 * the walk visits them. Commands left from the previous call are reused as slots, with a running
 * count of those filled, and the surplus is cut off at the end. Mirrored rects have their left and
 * right settings swapped here, so the components keep their unmirrored values.
 */
#include "runtime/UIDraw.h"

#include <cmath>

#include "runtime/Image.h"
#include "runtime/TextLabel.h"
#include "runtime/UIWalk.h"

namespace rt {
namespace {

std::array<PointF, 4> toPoints(const std::array<Vec2, 4>& c) {
  return {c[0].point(), c[1].point(), c[2].point(), c[3].point()};
}

}  // namespace

void buildDrawList(Runtime& runtime, DrawList& out) {
  out.width = runtime.screenWidth();
  out.height = runtime.screenHeight();
  std::size_t used = 0;
  // The returned reference holds only until the next call, which may grow the vector. Call it
  // after the visibility tests, or a skipped graphic would leave a stale command in the list.
  auto next = [&out, &used]() -> DrawCommand& {
    if (used == out.commands.size()) out.commands.emplace_back();
    return out.commands[used++];
  };
  walkUI(runtime, runtime.scratchRoots(), [&](const UINode& n) {
    if (n.alpha <= 0) return;
    for (auto& comp : n.object->components()) {
      Component* c = comp.get();
      if (!c->enabled() || !c->alive()) continue;
      if (auto* img = dynamic_cast<Image*>(c)) {
        Color col = img->drawnColor();
        col.a *= n.alpha;
        if (col.a <= 0) continue;
        DrawCommand& cmd = next();
        // A reused slot may have held the other kind and still carries old values, so each field
        // that is drawn has to be assigned again.
        cmd.kind = DrawCommand::Kind::Quad;
        DrawQuad& q = cmd.quad;
        q.corners = toPoints(n.screenCorners());
        q.sprite.assign(img->sprite());
        q.color = col;
        q.fill = img->fillMethod();
        q.fillOrigin = img->fillOrigin();
        // A right-to-left layout fills bars from the line's start, its right.
        if (n.object->rect().mirrored() && q.fillOrigin == FillOrigin::Left) q.fillOrigin = FillOrigin::Right;
        else if (n.object->rect().mirrored() && q.fillOrigin == FillOrigin::Right) q.fillOrigin = FillOrigin::Left;
        q.fillAmount = img->fillAmount();
        q.preserveAspect = img->preserveAspect();
        q.clip = n.clip;
      } else if (auto* label = dynamic_cast<TextLabel*>(c)) {
        Color col = label->color();
        col.a *= n.alpha;
        // A caret at 0 or above keeps an empty label in the list.
        if (col.a <= 0 || (label->text().empty() && label->caret() < 0)) continue;
        DrawCommand& cmd = next();
        cmd.kind = DrawCommand::Kind::Text;
        DrawText& t = cmd.text;
        t.corners = toPoints(n.screenCorners());
        t.text.assign(label->text());
        // The root of the determinant is the mean scale of both axes, unaffected by rotation; fabs
        // covers flipped axes. A scale of 2 by 2 gives 2, so size 24 at scale factor 1.5 becomes
        // 72.
        float worldScale = std::sqrt(std::fabs(n.world.a * n.world.d - n.world.b * n.world.c));
        t.fontSize = label->fontSize() * worldScale * n.scaleFactor;
        t.bold = label->bold();
        t.wrap = label->wrap();
        t.ellipsis = label->ellipsis();
        t.align = label->alignment();
        // Text set to the line's start or end follows a right-to-left layout to its side.
        if (n.object->rect().mirrored() && t.align != TextAlign::Center)
          t.align = t.align == TextAlign::Left ? TextAlign::Right : TextAlign::Left;
        t.valign = label->verticalAlignment();
        t.color = col;
        t.clip = n.clip;
        t.caret = label->caret();
      }
    }
  });
  out.commands.resize(used);
}

}  // namespace rt
