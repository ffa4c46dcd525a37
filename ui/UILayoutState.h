// The STATE section "layout": where things are on the screen, in pixels, so a script can check
// that nothing lies off the screen or under another layer. Read live from the interface tree
// each time it is called:
//   screen   [width, height]
//   layers   [{name, rect}] every showing screen and window (a window's rect is its card's) and
//            each showing dialog, loading, toast and ad layer, in draw order (last on top)
//   controls [{name, layer, rect}] every showing button and text input (a control scrolled
//            partly out of its strip reports the part that shows; one scrolled out wholly is left
//            out)
//   labels   [{name, layer, rect, size, drawn, text}] every showing label with text; name is
//            "Parent/Label", size the font size in pixels it is asked to draw at, drawn the
//            size it is drawn at (smaller when the text does not fit its rect; the same as
//            size when no text fitter is given)
//   regions  {name: rect or null} the named objects the caller asks for (bars, strips)
// A rect is [x, y, w, h], top-left origin, of the bounding box of the object as drawn (scale and
// rotation applied). "Showing" means active and not faded out wholly. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

// [x, y, w, h] of an object's bounding box on the screen (pixels, top-left origin).
nlohmann::json screenRectOf(const rt::SceneObject& object);

// The pixel size text is drawn at in a box of w x h pixels when asked for `size` (the
// renderer's own rule), for the "drawn" figure.
using TextFitter = std::function<int(const std::string& text, int size, bool bold, bool wrap, int w, int h, bool ellipsis)>;

// `regions` pairs a region's name in the output with the name of the object that makes it.
nlohmann::json layoutState(rt::Runtime& runtime, const std::vector<std::pair<std::string, std::string>>& regions,
                           const TextFitter& fitter = {});
