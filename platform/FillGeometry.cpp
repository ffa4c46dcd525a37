// Fill geometry. Everything is worked out in the rect's own (u, v) square and mapped to screen
// through the corners, so rotated and scaled rects fill the same way as upright ones.
#include "platform/FillGeometry.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

struct Frame {
  rt::PointF tl, ax, ay;  // top-left, u axis, v axis
  FillVertex at(float u, float v) const {
    return {tl.x + u * ax.x + v * ay.x, tl.y + u * ax.y + v * ay.y, u, v};
  }
};

Frame frameOf(const std::array<rt::PointF, 4>& c) {
  return {c[1], {c[2].x - c[1].x, c[2].y - c[1].y}, {c[0].x - c[1].x, c[0].y - c[1].y}};
}

void addRect(std::vector<FillVertex>& out, const Frame& f, float u0, float v0, float u1, float v1) {
  FillVertex a = f.at(u0, v0), b = f.at(u1, v0), c = f.at(u1, v1), d = f.at(u0, v1);
  out.insert(out.end(), {a, b, c, a, c, d});
}

// Point where the ray from the centre at clockwise angle `deg` (0 = up) meets the unit square.
FillVertex onSquare(const Frame& f, float deg) {
  float rad = deg * float(M_PI) / 180.0f;
  float dx = std::sin(rad), dy = -std::cos(rad);
  float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
  return f.at(0.5f + dx * k, 0.5f + dy * k);
}

}  // namespace

std::vector<FillVertex> fillTriangles(const std::array<rt::PointF, 4>& corners, rt::FillMethod fill,
                                      rt::FillOrigin origin, float amount) {
  std::vector<FillVertex> out;
  Frame f = frameOf(corners);
  float a = std::clamp(amount, 0.0f, 1.0f);
  switch (fill) {
    case rt::FillMethod::None:
      addRect(out, f, 0, 0, 1, 1);
      break;
    case rt::FillMethod::Horizontal:
      if (a <= 0) break;
      if (origin == rt::FillOrigin::Right)
        addRect(out, f, 1 - a, 0, 1, 1);
      else
        addRect(out, f, 0, 0, a, 1);
      break;
    case rt::FillMethod::Vertical:
      if (a <= 0) break;
      if (origin == rt::FillOrigin::Top)
        addRect(out, f, 0, 0, 1, a);
      else
        addRect(out, f, 0, 1 - a, 1, 1);
      break;
    case rt::FillMethod::Radial360: {
      if (a <= 0) break;
      float start = origin == rt::FillOrigin::Top     ? 0.0f
                    : origin == rt::FillOrigin::Right ? 90.0f
                    : origin == rt::FillOrigin::Left  ? 270.0f
                                                      : 180.0f;
      float end = start + 360.0f * a;
      // The boundary bends only at the square's corners (45, 135, ... degrees), so the start,
      // every corner inside the sweep and the end make the exact outline.
      std::vector<float> angles{start};
      float firstCorner = std::floor((start - 45.0f) / 90.0f) * 90.0f + 45.0f + 90.0f;
      for (float c = firstCorner; c < end; c += 90.0f) angles.push_back(c);
      angles.push_back(end);
      FillVertex centre = f.at(0.5f, 0.5f);
      for (std::size_t i = 0; i + 1 < angles.size(); ++i)
        out.insert(out.end(), {centre, onSquare(f, angles[i]), onSquare(f, angles[i + 1])});
      break;
    }
  }
  return out;
}

std::array<rt::PointF, 4> fitAspect(const std::array<rt::PointF, 4>& c, float spriteW,
                                    float spriteH) {
  if (spriteW <= 0 || spriteH <= 0) return c;
  Frame f = frameOf(c);
  float w = std::hypot(f.ax.x, f.ax.y), h = std::hypot(f.ay.x, f.ay.y);
  if (w <= 0 || h <= 0) return c;
  float scale = std::min(w / spriteW, h / spriteH);
  float su = spriteW * scale / w, sv = spriteH * scale / h;  // fraction of each axis kept
  float u0 = (1 - su) / 2, v0 = (1 - sv) / 2;
  auto p = [&](float u, float v) {
    FillVertex x = f.at(u, v);
    return rt::PointF{x.x, x.y};
  };
  return {p(u0, v0 + sv), p(u0, v0), p(u0 + su, v0), p(u0 + su, v0 + sv)};
}

}  // namespace platform
