// Lays out and renders text that SDL_ttf's single-font, left-to-right drawing gets wrong: right-
// to-left and mixed-direction text, scripts whose letters join or reorder (Arabic, Devanagari,
// Thai), emoji sequences, and characters the main face lacks. Each line is split into runs of
// one direction, script and face: FriBidi gives the direction of every character (brackets
// paired), each character takes the face made for its script, else the first face that has it
// (marks and joiners stay with the character they attach to), HarfBuzz shapes each run, and the
// runs are put in visual order. TextCache uses it only for text that needs it.
//
// Lines break at "\n" and, when a wrap width is given, between words and between any two CJK
// characters. The monochrome surface is white with the coverage in alpha, like TextCache's other
// textures; colour glyphs (emoji) go to a second surface in their own colours.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FontFaces.h"

namespace platform {

class ShapedText {
 public:
  // REQUIRES: faces outlives this; pixelSize >= 1.
  ShapedText(FontFaces& faces, int pixelSize, bool bold);

  // True when `text` needs shaping here rather than SDL_ttf's drawing with `main` alone.
  static bool needed(TTF_Font* main, const std::string& text);

  struct Glyph {
    std::uint32_t id = 0;       // 0: the face's missing-glyph box
    std::uint32_t cluster = 0;  // byte of the text it was shaped from
    float x = 0, y = 0;         // origin from the run's left edge and the baseline (y up)
    float advance = 0;
  };
  struct Run {
    const FontFaces::Face* face = nullptr;
    bool rtl = false;
    std::size_t start = 0, end = 0;  // bytes of the text
    float x = 0, width = 0;          // place in the line
    std::vector<Glyph> glyphs;       // left to right
  };
  struct Line {
    std::size_t start = 0, end = 0;  // bytes of the text, trailing spaces at a wrap left out
    std::vector<Run> runs;           // left to right
    float width = 0;
  };
  struct Layout {
    std::vector<Line> lines;
    int ascent = 0, descent = 0, lineSkip = 0;
    int width = 0, height = 0;  // of the rendered surfaces
  };
  // `wrapWidth` 0 = break only at "\n".
  Layout layout(const std::string& text, int wrapWidth) const;

  void measure(const std::string& text, int wrapWidth, int& width, int& height) const;

  struct Surfaces {
    SDL_Surface* mono = nullptr;    // null for empty text
    SDL_Surface* colour = nullptr;  // null when no glyph has colours of its own
  };
  // `align` 0 left, 1 centre, 2 right. The caller frees both surfaces.
  Surfaces render(const std::string& text, int wrapWidth, int align) const;

  // Where a cursor before byte `at` stands in the rendered surface: after the character before
  // it on that character's side (its left edge when it is right to left).
  struct Caret {
    int x = 0, top = 0, height = 0;
  };
  Caret caret(const std::string& text, int wrapWidth, int align, std::size_t at) const;

 private:
  // One line of text[start, end), shaped and in visual order.
  Line shapeLine(const std::string& text, std::size_t start, std::size_t end) const;
  static int lineLeft(const Layout& layout, const Line& line, int align);

  FontFaces& faces_;
  int pixelSize_;
  bool bold_;
};

}  // namespace platform
