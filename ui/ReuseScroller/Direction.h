// The scroll axis of a recycling list.
#pragma once

namespace ReuseScroller {

enum class Direction { Vertical = 0, Horizontal = 1 };

}  // namespace ReuseScroller
