// A rect of the layout report (STATE layout: [x, y, width, height] in screen pixels), and
// whether two of them overlap.
#pragma once

#include <nlohmann/json.hpp>

namespace e2e {

struct Box {
  double x, y, w, h;
};

inline Box box(const nlohmann::json& r) {
  return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

inline bool overlap(const Box& a, const Box& b) {
  constexpr double kTouch = 0.5;  // rects that only touch do not overlap
  return a.x + a.w > b.x + kTouch && b.x + b.w > a.x + kTouch && a.y + a.h > b.y + kTouch && b.y + b.h > a.y + kTouch;
}

}  // namespace e2e
