// Software-renderer speed on a full board (20 cards with their pictures and rank labels, title
// and status labels) at 540x960 offscreen, and the real app's time from process start to its
// first drawn frame with the peak memory of that process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/DemoScene.h"
#include "platform/SdlRenderer.h"
#include "platform/SdlSystem.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/Runtime.h"
#include "runtime/Scene.h"
#include "runtime/UIDraw.h"

namespace {

// Measures drawing at three depths: the renderer alone on a fixed draw list, a whole in-process
// frame, and the separate game binary from fork to exit. The first two share one headless, silent
// SDL system that is started on first use, and each loads the demo scene into a Board of its own.
// The third uses neither; it takes its first-frame figure from what the child writes to stderr.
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

struct Board {
  rt::Runtime runtime{[] {
    rt::RuntimeOptions o;
    o.screenWidth = 540;
    o.screenHeight = 960;
    return o;
  }()};
  Board() {
    runtime.scenes().registerScene(0, "Demo", [](rt::Scene& s) { app::buildDemoScene(s); });
    runtime.scenes().loadScene(0);
    // BM_SoftwareRenderFullBoard builds its draw list without stepping, so it relies on this one
    // frame.
    runtime.step(1 / 60.0f);
  }
};

// Renderer only: the same draw list every frame (sprite and text caches warm).
void BM_SoftwareRenderFullBoard(benchmark::State& state) {
  // Called for its effect only: SDL has to be running before the offscreen renderer is made.
  sdl();
  rt::Log::setEchoToStderr(false);
  Board board;
  rt::DrawList list;
  rt::buildDrawList(board.runtime, list);
  list.width = 540;
  list.height = 960;
  auto renderer = platform::SdlRenderer::offscreen(540, 960, MEMORY_ASSETS);
  // One untimed render pays the first-use costs, so the loop measures steady drawing.
  renderer->render(list);
  for (auto _ : state) renderer->render(list);
  // kIsRate divides the count by the measured time: 600 iterations in 3 seconds report 200.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["commands"] = double(list.commands.size());
}
BENCHMARK(BM_SoftwareRenderFullBoard)->Unit(benchmark::kMillisecond);

// A whole frame: runtime step, draw-list build and software render.
void BM_FrameWithLayoutAndRender(benchmark::State& state) {
  sdl();
  rt::Log::setEchoToStderr(false);
  Board board;
  rt::DrawList list;
  auto renderer = platform::SdlRenderer::offscreen(540, 960, MEMORY_ASSETS);
  for (auto _ : state) {
    board.runtime.step(1 / 60.0f);
    rt::buildDrawList(board.runtime, list);
    list.width = 540;
    list.height = 960;
    renderer->render(list);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithLayoutAndRender)->Unit(benchmark::kMillisecond);

// The real binary, headless: start, first frame (a screenshot draws it), quit.
void BM_AppStartToFirstFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("memory-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before a child reads it.
  std::ofstream(dir / "script") << "screenshot " << (dir / "shot.png").string() << "\nquit\n";
  double firstFrameMs = 0, peakKb = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      // Mode "w" empties the file on each run, so the parent never parses an earlier run's line.
      freopen((dir / "err").c_str(), "w", stderr);
      freopen("/dev/null", "w", stdout);
      execl(MEMORY_GAME_BINARY, MEMORY_GAME_BINARY, "--headless", "--data-dir", (dir / "data").c_str(),
            "--script", (dir / "script").c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails; _exit skips the exit handlers and buffered output copied from
      // the parent.
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Waits for the child's exit, so its stderr file is complete, and yields the usage of this
    // child alone.
    wait4(pid, &status, 0, &usage);
    auto t1 = std::chrono::steady_clock::now();
    // The reported time spans start, screenshot and quit; the first-frame time is kept apart in
    // its own counter.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    std::ifstream err(dir / "err");
    std::stringstream text;
    text << err.rdbuf();
    std::smatch m;
    std::string s = text.str();
    // The match points into s, so s must outlive it. A run without this line leaves the maximum as
    // it was.
    if (std::regex_search(s, m, std::regex("First frame drawn (\\d+) ms")))
      firstFrameMs = std::max(firstFrameMs, std::stod(m[1]));
    peakKb = std::max(peakKb, double(usage.ru_maxrss));
  }
  fs::remove_all(dir);
  state.counters["first_frame_ms_max"] = firstFrameMs;
  // Linux gives ru_maxrss in KiB, so 51200 becomes 50 MiB.
  state.counters["peak_rss_MiB"] = peakKb / 1024;
}
BENCHMARK(BM_AppStartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf("peak memory of the benchmark process: %.1f MiB\n", self.ru_maxrss / 1024.0);
  benchmark::Shutdown();
  return 0;
}
