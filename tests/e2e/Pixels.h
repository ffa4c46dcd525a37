// A screenshot read back for checks: its pixels as 0xRRGGBB, and small measures on them.
#pragma once

#include <SDL_image.h>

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
