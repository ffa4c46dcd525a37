// Turns the UI tree into a DrawList: DrawQuad for every Image, DrawText for every TextLabel,
// in paint order (later on top), screen pixels, tint alpha multiplied by the enclosing alpha
// groups, clipped by enclosing scroll views. Graphics whose multiplied alpha is 0 are skipped.
// The list's commands are overwritten in place, so a steady frame allocates nothing.
// Main thread only.
#pragma once

#include "runtime/DrawList.h"

namespace rt {

class Runtime;

void buildDrawList(Runtime& runtime, DrawList& out);

}  // namespace rt
