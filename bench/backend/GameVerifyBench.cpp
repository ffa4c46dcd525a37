// The server's CPU for verifying one submitted game (the deal's shape and signature, the move
// log read and replayed), and how large a whole game's log is on the wire, for each board.
// Storage is not included: that is the submission's round trip (see LoadBench and the cluster).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "server/GameDeal.h"
#include "server/GameReplay.h"
#include "tests/server/support/PlayedGame.h"

namespace {

struct Submission {
  srv::Json deal;
  srv::Json log;
  std::string logText;
};

std::vector<Submission> submissions(Difficulty board, const srv::GameSigner& signer) {
  std::mt19937_64 rng(42);
  std::vector<Submission> out;
  for (int i = 0; i < 64; ++i) {
    srv::GameDeal d;
    d.gameId = std::string(32, 'a');
    d.board = std::string(rules::BoardName(board));
    d.seed = rng();
    d.issuedAt = 1'798'970'400;
    d.expiresAt = d.issuedAt + 86'400;
    d.signature = signer.sign(d, "0123456789ABCDEF");
    auto g = testsupport::playGame(d.seed, board, rng, i % 2 ? 0.9 : 0.4);
    Submission s{d.toJson(), g.log.toJson(), ""};
    s.logText = s.log.dump();
    out.push_back(std::move(s));
  }
  return out;
}

void BM_VerifyGame(benchmark::State& state) {
  const auto board = static_cast<Difficulty>(state.range(0));
  const srv::GameSigner signer(std::string(32, 's'));
  const auto games = submissions(board, signer);
  std::size_t i = 0, bytes = 0, most = 0;
  for (const auto& g : games) {
    bytes += g.logText.size();
    most = std::max(most, g.logText.size());
  }
  for (auto _ : state) {
    const auto& g = games[i++ % games.size()];
    // What the server does with a submission before it writes: parse the body's game, check
    // the deal, replay the log.
    auto parsedLog = srv::Json::parse(g.logText);
    auto deal = srv::GameDeal::fromJson(g.deal);
    bool ok = deal && signer.verify(*deal, "0123456789ABCDEF");
    auto replay = srv::replayGame(*deal, parsedLog);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(replay);
  }
  state.counters["log_bytes_mean"] = static_cast<double>(bytes) / static_cast<double>(games.size());
  state.counters["log_bytes_max"] = static_cast<double>(most);
}
BENCHMARK(BM_VerifyGame)->Arg(static_cast<int>(Difficulty::Easy))->Arg(static_cast<int>(Difficulty::Normal))
    ->Arg(static_cast<int>(Difficulty::Hard))->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
