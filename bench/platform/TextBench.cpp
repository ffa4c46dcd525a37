// Text drawing cost per label the cache has not seen: a name fitted to a 200x32 box and turned
// into a texture, for names SDL_ttf draws alone (Latin) and for names in other scripts, which
// are shaped. And a warm frame's worth of cached labels, which is what a steady frame pays.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/SdlSystem.h"
#include "platform/TextCache.h"

namespace {

platform::SdlSystem& sdl() {
  static auto sys = [] {
    platform::SdlSystem::Config c;
    c.headless = true;
    c.audio = false;
    std::string error;
    return platform::SdlSystem::start(c, &error);
  }();
  return *sys;
}

const std::vector<std::string> kLatin = {"Anna Smith", "Zo\u00EB Li", "Bartholomew", "Player 4821", "Mia"};
const std::vector<std::string> kCjk = {"\u5C71\u7530\u592A\u90CE", "\u674E\u5C0F\u9F99", "\uAE40\uBBFC\uC900"};
const std::vector<std::string> kOther = {
    "\u0645\u062D\u0645\u062F \u0639\u0644\u064A", "\u05E9\u05DC\u05D5\u05DD", "\u0928\u092E\u0938\u094D\u0924\u0947",
    "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", "Ana \U0001F469\u200D\U0001F469\u200D\U0001F467"};

struct Target {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

// Every iteration draws each name with a new number after it, so nothing is cached.
void firstDraw(benchmark::State& state, const std::vector<std::string>& names) {
  sdl();
  Target target;
  platform::TextCache texts(target.renderer, 4096);
  int round = 0;
  for (auto _ : state) {
    const std::string number = " " + std::to_string(round++);
    for (const std::string& name : names) {
      const auto fitted = texts.fit(name + number, 20, false, false, 200, 32, true);
      benchmark::DoNotOptimize(texts.get(fitted.text, fitted.pixelSize, false, 0, 1));
    }
    texts.endFrame();
  }
  state.counters["per_label"] =
      benchmark::Counter(double(state.iterations() * names.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_FirstDrawLatin(benchmark::State& s) { firstDraw(s, kLatin); }
void BM_FirstDrawCjk(benchmark::State& s) { firstDraw(s, kCjk); }
void BM_FirstDrawOtherScripts(benchmark::State& s) { firstDraw(s, kOther); }
BENCHMARK(BM_FirstDrawLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstDrawCjk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstDrawOtherScripts)->Unit(benchmark::kMicrosecond);

// Forty labels a frame, all cached: the fit and texture lookups a steady frame makes.
void BM_CachedLabelsFrame(benchmark::State& state) {
  sdl();
  Target target;
  platform::TextCache texts(target.renderer, 4096);
  std::vector<std::string> labels;
  for (int i = 0; i < 8; ++i)
    for (const auto* set : {&kLatin, &kOther}) labels.push_back((*set)[i % set->size()] + " " + std::to_string(i));
  for (auto _ : state) {
    for (const std::string& l : labels) {
      const auto fitted = texts.fit(l, 20, false, false, 200, 32, true);
      benchmark::DoNotOptimize(texts.get(fitted.text, fitted.pixelSize, false, 0, 1));
    }
    texts.endFrame();
  }
}
BENCHMARK(BM_CachedLabelsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
