// One frame of the runtime over a UI tree of about 300 rects with 100 running tweens: frame
// updates, scheduler, tweens, layout and the draw list. Reports time per frame and heap
// allocations per frame (counted by the replaced global operator new below).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "runtime/AlphaGroup.h"
#include "runtime/Image.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/TextLabel.h"
#include "runtime/Tweener.h"
#include "runtime/UIDraw.h"
#include "runtime/UIScaler.h"

namespace {
// Steps a generated UI scene and builds its draw list, while replaced global allocation operators
// count heap use. Scalar and array new add to one atomic counter, which the benchmark reads before
// and after its timed loop. Spinner and Ticker components give the scene per-frame and repeating
// work, and the benchmark adds the tweens itself before warming up.
std::atomic<long long> g_allocations{0};
}

// The replacements below pair malloc with free on purpose; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  // Calls malloc directly instead of operator new, so an array allocation is counted once.
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Spinner : rt::Component {
  float angle = 0;
  void update() override {
    // Scaled by the frame time: a 1/60 second frame adds about 0.33.
    angle += 20 * runtime().clock().deltaTime();
    rect().setLocalRotation(angle);
  }
};

struct Ticker : rt::Component {
  int ticks = 0;
  void start() override {
    invokeRepeating("tick", 0.1f, 0.1f, [this] { ++ticks; });
  }
};

void buildTree(rt::Scene& s) {
  auto& root = s.createObject("Canvas");
  root.addComponent<rt::UIScaler>(rt::Vec2{1080, 1920}, 0.5f);
  for (int p = 0; p < 10; ++p) {
    auto& panel = root.createChild("Panel" + std::to_string(p));
    panel.rect().stretchToParent();
    panel.addComponent<rt::AlphaGroup>(0.9f);
    panel.addComponent<Ticker>();
    // 29 cells and their panel make 30 rects, which the "rects" counter repeats by hand; change
    // both together.
    for (int c = 0; c < 29; ++c) {
      auto& cell = panel.createChild("Cell" + std::to_string(c));
      cell.rect().setSizeDelta({90, 120});
      // Six columns, with integer division giving the row: cell 8 is in column 2, row 1, at (-50,
      // -170).
      cell.rect().setAnchoredPosition({float(c % 6) * 100 - 250, float(c / 6) * 130 - 300});
      cell.addComponent<rt::Image>("art/cards/card_back_blue.svg");
      // Per panel this gives 10 labels (cells 0 to 27) and, below, 6 spinners (cells 0 to 25).
      if (c % 3 == 0) cell.addComponent<rt::TextLabel>("Card number " + std::to_string(c), 20);
      if (c % 5 == 0) cell.addComponent<Spinner>();
    }
  }
}

void BM_RuntimeFrame(benchmark::State& state) {
  rt::Log::setEchoToStderr(false);
  rt::Runtime runtime;
  runtime.scenes().registerScene(0, "Bench", buildTree);
  runtime.scenes().loadScene(0);
  auto* canvas = runtime.scenes().activeScene()->roots()[0].get();
  int tweens = 0;
  for (auto& panel : canvas->children())
    for (auto& cell : panel->children()) {
      // Leaves only the inner loop; later panels stop here at their first cell. Three panels
      // supply 87 tweens and the fourth the other 13.
      if (tweens == 100) break;
      rt::Rect* r = &cell->rect();
      runtime.tweener()
          .to<rt::Vec2>(r, r->anchoredPosition(), r->anchoredPosition() + rt::Vec2{0, 40}, 0.7f,
                        [r](const rt::Vec2& v) { r->setAnchoredPosition(v); })
          .loop(rt::LoopType::PingPong);
      ++tweens;
    }
  rt::DrawList list;
  for (int i = 0; i < 120; ++i) {  // warm up: starts, first tween steps, list capacity
    runtime.step(1 / 60.0f);
    rt::buildDrawList(runtime, list);
  }
  // Read after the warm-up, so building the scene and first growth of the lists don't count as
  // per-frame allocations.
  long long allocBefore = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    runtime.step(1 / 60.0f);
    rt::buildDrawList(runtime, list);
    benchmark::DoNotOptimize(list.commands.data());
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      frames ? double(g_allocations.load() - allocBefore) / double(frames) : 0.0;
  state.counters["rects"] = 1 + 10 * 30;
  state.counters["tweens"] = double(runtime.tweener().activeCount());
  state.counters["draw_commands"] = double(list.commands.size());
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
