/*
 * Reduces the difference between two draw lists to a few rectangles that do not overlap. damage()
 * skips the equal commands at both ends and passes the bounds of the rest to add(), which merges
 * whatever touches. Edges are half-open, so rectangles that only share a border stay separate.
 * Nothing is kept between calls.
 */
#include "platform/Damage.h"

#include <algorithm>

namespace platform {
namespace {

bool isEmpty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Adds `r`, merging it with every area it touches until none overlap.
void add(std::vector<SDL_Rect>& areas, SDL_Rect r) {
  if (isEmpty(r)) return;
  // A union can reach areas that `r` itself missed, so the scan restarts after each merge. With
  // {0,0,10,20} and {12,15,5,5} stored, {8,0,6,5} touches the first, grows to {0,0,14,20}, then
  // touches the second and ends as {0,0,17,20}.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < areas.size(); ++i)
      if (intersects(areas[i], r)) {
        r = unite(r, areas[i]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
        merged = true;
        break;
      }
  }
  areas.push_back(r);
}

}  // namespace

bool intersects(const SDL_Rect& a, const SDL_Rect& b) {
  return !isEmpty(a) && !isEmpty(b) && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::optional<std::vector<SDL_Rect>> damage(const rt::DrawList& before, const rt::DrawList& after,
                                            const CommandBounds& bounds, std::size_t maxRects) {
  if (before.width != after.width || before.height != after.height || !(before.clearColor == after.clearColor))
    return std::nullopt;
  const auto& a = before.commands;
  const auto& b = after.commands;
  // The tail stops where the head ended, so no command counts twice: [A, A] against [A] leaves one
  // old A to mark.
  std::size_t n = a.size(), m = b.size(), head = 0, tail = 0;
  while (head < n && head < m && a[head] == b[head]) ++head;
  while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) ++tail;
  std::vector<SDL_Rect> areas;
  if (n - head - tail == m - head - tail) {
    for (std::size_t i = head; i < n - tail; ++i)
      if (!(a[i] == b[i])) add(areas, unite(bounds(a[i]), bounds(b[i])));
  } else {
    for (std::size_t i = head; i < n - tail; ++i) add(areas, bounds(a[i]));
    for (std::size_t i = head; i < m - tail; ++i) add(areas, bounds(b[i]));
  }
  if (areas.size() > maxRects) {
    SDL_Rect all{};
    for (const auto& r : areas) all = unite(all, r);
    areas.assign(1, all);
  }
  return areas;
}

}  // namespace platform
