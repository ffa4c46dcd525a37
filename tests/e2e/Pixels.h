// A screenshot read back for checks: its pixels as 0xRRGGBB, and small measures on them.
#pragma once

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace e2e {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // row by row, 0xRRGGBB
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
  bool empty() const { return rgb.empty(); }
};

// Relative luminance of an sRGB colour, and the contrast ratio of two (1 to 21).
inline double luminance(std::uint32_t rgb) {
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(((rgb >> 16) & 0xFF) / 255.0) + 0.7152 * linear(((rgb >> 8) & 0xFF) / 255.0) +
         0.0722 * linear((rgb & 0xFF) / 255.0);
}

inline double contrast(std::uint32_t a, std::uint32_t b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline Pixels readPng(const std::filesystem::path& png) {
  Pixels p;
  SDL_Surface* s = IMG_Load(png.c_str());
  if (!s) return p;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return p;
  p.width = argb->w;
  p.height = argb->h;
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < p.width; ++x) p.rgb[static_cast<std::size_t>(y) * p.width + x] = row[x] & 0xFFFFFF;
  }
  SDL_FreeSurface(argb);
  return p;
}

}  // namespace e2e
