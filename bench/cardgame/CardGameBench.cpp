// Card-game benchmarks on the real game scene, headless: one deal (PlayNewGame), with the
// number of scene objects it creates (must stay 0: the board only re-parents pooled views),
// and a whole 45-second game that runs out of time.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "app/GameScene.h"
#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "backend/BackendManager.h"
#include "runtime/Log.h"
#include "runtime/RecordingAudioBackend.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

namespace {

std::size_t countObjects(const rt::SceneObject& o) {
  std::size_t n = 1;
  for (const auto& c : o.children()) n += countObjects(*c);
  return n;
}

std::size_t countAll(rt::Runtime& runtime) {
  std::size_t n = 0;
  for (const auto& root : runtime.scenes().activeScene()->roots()) n += countObjects(*root);
  return n;
}

struct Game {
  std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>();
  Game() {
    rt::Log::setEchoToStderr(false);
    runtime->setAudio(std::make_unique<rt::RecordingAudioBackend>());
    app::GameSceneConfig config;
    config.dealSeed = 1;
    runtime->scenes().registerScene(1, "GameScene", [config](rt::Scene& s) { app::buildGameScene(s, config); });
    runtime->scenes().loadScene(1);
    runtime->step(rt::FrameLoop::kFrame);
    // No device here: the login ends the set-up as an offline start does, and a game follows.
    BackendManager::instance()->Login(LoginType::Guest);
  }
};

void BM_PlayNewGame(benchmark::State& state) {
  Game game;
  auto* board = GameManager::instance()->memoryCardGame.get();
  board->PlayNewGame();  // warm: the first deal moves views out of the pool the first time
  const std::size_t before = countAll(*game.runtime);
  for (auto _ : state) {
    board->ResetGame();
    benchmark::DoNotOptimize(board->PlayNewGame());
  }
  state.counters["objects_created"] = static_cast<double>(countAll(*game.runtime) - before);
}
BENCHMARK(BM_PlayNewGame);

void BM_WholeGameTimedOut(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Game game;
    state.ResumeTiming();
    // Set-up event, the deal a second later, 45 countdown seconds, the end.
    game.runtime->advance(1.1 + 45.0 + 0.1);
    benchmark::DoNotOptimize(GameManager::instance()->gameOver());
  }
}
BENCHMARK(BM_WholeGameTimedOut)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
