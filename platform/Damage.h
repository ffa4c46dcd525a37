// The parts of the screen to repaint so that a target showing one draw list shows the next.
//
// Commands are compared in paint order: the common head and tail of the two lists are the same
// pixels, and in between every command that differs (both the old and the new one; all of them
// when the middle parts differ in length) marks its bounds. Since a pixel's colour depends only
// on the commands covering it, repainting those bounds with the new list gives the same picture
// as repainting everything. Overlapping areas are merged; beyond maxRects areas, into one.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <vector>

#include "runtime/DrawList.h"

namespace platform {

// Bounds of what a command paints, in target pixels (empty when it paints nothing).
using CommandBounds = std::function<SDL_Rect(const rt::DrawCommand&)>;

// Empty: nothing changed. nullopt: repaint everything (size or clear colour changed).
std::optional<std::vector<SDL_Rect>> damage(const rt::DrawList& before, const rt::DrawList& after,
                                            const CommandBounds& bounds, std::size_t maxRects = 4);

bool intersects(const SDL_Rect& a, const SDL_Rect& b);

}  // namespace platform
