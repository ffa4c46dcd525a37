// Lays out and renders text whose characters come from more than one font: each character is
// drawn with the first font that has a glyph for it (the main face, then the fallback), so a
// name in any script shows its letters instead of empty boxes. TextCache uses it only for text
// the main face cannot draw alone; everything else keeps SDL_ttf's own layout.
//
// Lines break at "\n" and, when a wrap width is given, between words and between any two CJK
// characters (which are written without spaces). Output is white with the coverage in alpha,
// like TextCache's other textures.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

namespace platform {

class FallbackText {
 public:
  // REQUIRES: fonts non-empty, none null, all open at the same pixel size.
  explicit FallbackText(std::vector<TTF_Font*> fonts);

  // True when `main` lacks a glyph for a character of `text` (ASCII is taken as present).
  static bool needed(TTF_Font* main, const std::string& text);

  // Size the text is drawn at; `wrapWidth` 0 = break only at "\n".
  void measure(const std::string& text, int wrapWidth, int& width, int& height) const;
  // `align` 0 left, 1 centre, 2 right. Null for empty text. The caller frees the surface.
  SDL_Surface* render(const std::string& text, int wrapWidth, int align) const;

 private:
  struct Run {
    std::string text;
    TTF_Font* font;
    int width = 0;  // as the font draws it
  };
  struct Line {
    std::vector<Run> runs;
    int width = 0;
  };
  // The runs of `text`, each measured.
  std::vector<Run> runs(const std::string& text) const;
  static int width(const std::vector<Run>& runs);
  std::vector<Line> layout(const std::string& text, int wrapWidth) const;
  int lineSkip() const;

  std::vector<TTF_Font*> fonts_;
  int ascent_ = 0;
  int descent_ = 0;
};

}  // namespace platform
