// What one frame of the interface looks like, as a flat list of draw commands in paint order
// (later commands on top). The UI tree produces it; a renderer (SDL window, offscreen software
// surface) only paints it, and tests can read it without any renderer.
//
// Coordinates are screen pixels, origin top-left, y down.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

struct PointF {
  float x = 0, y = 0;
  bool operator==(const PointF&) const = default;
};

struct ClipRect {  // axis-aligned pixel rectangle; a command is drawn only inside it
  float x = 0, y = 0, w = 0, h = 0;
  bool enabled = false;
  bool operator==(const ClipRect&) const = default;
};

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };
enum class FillOrigin : std::uint8_t { Left, Right, Bottom, Top };
enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVAlign : std::uint8_t { Top, Middle, Bottom };

struct DrawQuad {
  // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right of the rect as laid
  // out (rotation and scale already applied), the same order as a rect's local corners.
  std::array<PointF, 4> corners{};
  std::string sprite;  // asset path ("art/card_back.svg"); empty = plain colour
  Color color;         // tint, alpha already multiplied by every enclosing alpha group
  FillMethod fill = FillMethod::None;
  FillOrigin fillOrigin = FillOrigin::Left;
  float fillAmount = 1.0f;  // 0..1 of the fill method
  bool preserveAspect = false;
  ClipRect clip;
  bool operator==(const DrawQuad&) const = default;
};

struct DrawText {
  std::array<PointF, 4> corners{};  // the label's rect, same order as DrawQuad
  std::string text;                 // UTF-8; "\n" breaks lines
  float fontSize = 24;              // pixels, already scaled to the screen
  bool bold = false;
  bool wrap = true;
  bool ellipsis = false;  // one line cut with "…" to fit, instead of drawn smaller
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  Color color;
  ClipRect clip;
  int caret = -1;  // a text cursor before this byte of `text`; -1 = none
  bool operator==(const DrawText&) const = default;
};

struct DrawCommand {
  enum class Kind : std::uint8_t { Quad, Text } kind = Kind::Quad;
  DrawQuad quad;  // valid when kind == Quad
  DrawText text;  // valid when kind == Text
  // Same pixels: the same kind with the same valid part.
  bool operator==(const DrawCommand& o) const {
    return kind == o.kind && (kind == Kind::Quad ? quad == o.quad : text == o.text);
  }
};

struct DrawList {
  int width = 0, height = 0;  // screen size in pixels
  Color clearColor{0.08f, 0.12f, 0.20f, 1};
  std::vector<DrawCommand> commands;
  void clear() { commands.clear(); }
  bool operator==(const DrawList&) const = default;
};

// Paints draw lists. Implemented by platform/ (SDL window, offscreen surface).
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void render(const DrawList& list) = 0;
  // Writes the last rendered frame as a PNG; false (and a log line) on failure.
  virtual bool screenshot(const std::string& path) = 0;
};

}  // namespace rt
