// The rules model alone: deals from seeds (the same on every standard library), the clock and
// the rules of play at their boundaries, move logs and their JSON, and replays that refuse logs
// no real game can produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cardgame/rules/Game.h"
#include "cardgame/rules/LogPlayer.h"
#include "cardgame/rules/MoveLog.h"
#include "cardgame/rules/Random.h"
#include "cardgame/rules/Replay.h"

using rules::CardState;
using rules::Deal;
using rules::Game;
using rules::GameEvent;
using rules::MoveLog;
using rules::TapOutcome;

namespace {

// The twin cell of `cell` in a deal.
int twinOf(const Deal& deal, int cell) {
  for (int i = 0; i < static_cast<int>(deal.cards.size()); ++i)
    if (i != cell && deal.cards[static_cast<std::size_t>(i)] == deal.cards[static_cast<std::size_t>(cell)]) return i;
  return -1;
}
int nonTwinOf(const Deal& deal, int cell) {
  for (int i = 0; i < static_cast<int>(deal.cards.size()); ++i)
    if (deal.cards[static_cast<std::size_t>(i)] != deal.cards[static_cast<std::size_t>(cell)]) return i;
  return -1;
}

// Every pair tapped in turn, 450 ms apart, from 1500 ms on: a clean win.
MoveLog perfectGame(const Deal& deal) {
  MoveLog log;
  std::set<int> done;
  int at = 1500;
  for (int cell = 0; cell < static_cast<int>(deal.cards.size()); ++cell) {
    if (done.count(cell)) continue;
    const int twin = twinOf(deal, cell);
    done.insert({cell, twin});
    log.taps.push_back({cell, at});
    log.taps.push_back({twin, at + 17});
    at += 450;
  }
  log.endMs = at - 450 + 17 + rules::kFlipMs;
  return log;
}

}  // namespace

// Fixed outputs: any change to the generator, the draw or the shuffle changes what every player
// was dealt and breaks the replay of every stored game. These must hold on GCC and clang, with
// libstdc++ and libc++ alike.
TEST(RulesDeal, SeedsDealTheSameCardsEverywhere) {
  rules::Random random(0);  // the published generator's own first outputs for this seeding
  EXPECT_EQ(random.next(), 0x99EC5F36CB75F2B4ULL);
  EXPECT_EQ(random.next(), 0xBF6E1F784956452AULL);

  const struct {
    std::uint64_t seed;
    Difficulty board;
    std::vector<int> cards;
  } golden[] = {
      {0, Difficulty::Easy, {2, 9, 44, 44, 20, 13, 9, 41, 20, 2, 41, 13}},
      {1, Difficulty::Normal, {34, 23, 39, 25, 7, 34, 39, 38, 38, 2, 25, 46, 46, 7, 2, 23, 47, 47, 9, 9}},
      {42, Difficulty::Hard, {42, 8, 49, 19, 32, 30, 19, 2, 9, 17, 23, 42, 30, 1, 17,
                              6, 11, 1, 49, 8, 28, 11, 51, 9, 6, 51, 2, 23, 28, 32}},
      {0xFFFFFFFFFFFFFFFFULL, Difficulty::Easy, {28, 44, 46, 28, 44, 40, 15, 40, 46, 42, 42, 15}},
      {20270103, Difficulty::Normal, {51, 14, 11, 7, 49, 9, 12, 51, 49, 11, 2, 21, 21, 2, 12, 13, 7, 13, 14, 9}},
  };
  for (const auto& g : golden) {
    const Deal deal = rules::DealFor(g.seed, g.board);
    EXPECT_EQ(deal.cards, g.cards) << "seed " << g.seed << " board " << rules::BoardName(g.board);
  }
}

TEST(RulesDeal, EveryBoardGetsDistinctPairsAndEveryCardCanBeDealt) {
  for (Difficulty board : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
    const auto shape = rules::BoardFor(board);
    std::set<int> everDealt;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
      const Deal deal = rules::DealFor(seed, board);
      ASSERT_EQ(static_cast<int>(deal.cards.size()), shape.cells());
      ASSERT_EQ(static_cast<int>(deal.chosen.size()), shape.pairs());
      std::map<int, int> count;
      for (int card : deal.cards) ++count[card];
      ASSERT_EQ(static_cast<int>(count.size()), shape.pairs()) << seed;
      for (const auto& [card, n] : count) {
        ASSERT_EQ(n, 2) << "card " << card;
        ASSERT_TRUE(card >= 0 && card < 52);
      }
      everDealt.insert(deal.cards.begin(), deal.cards.end());
      EXPECT_EQ(deal, rules::DealFor(seed, board));
    }
    EXPECT_EQ(everDealt.size(), 52u) << rules::BoardName(board);
  }
  EXPECT_NE(rules::DealFor(1, Difficulty::Hard).cards, rules::DealFor(2, Difficulty::Hard).cards);
  // Shapes no deck can fill deal nothing; an odd one leaves a cell empty.
  EXPECT_TRUE(rules::DealFor(1, rules::BoardRules{11, 10, 45}).cards.empty());
  EXPECT_EQ(rules::DealFor(1, rules::BoardRules{5, 5, 45}).cards.size(), 24u);
}

TEST(RulesBoard, ShapesNamesAndTimes) {
  const struct {
    Difficulty board;
    const char* name;
    int columns, rows, seconds;
  } cases[] = {{Difficulty::Easy, "Easy", 4, 3, 60}, {Difficulty::Normal, "Normal", 5, 4, 45}, {Difficulty::Hard, "Hard", 6, 5, 60}};
  for (const auto& c : cases) {
    const auto shape = rules::BoardFor(c.board);
    EXPECT_EQ(shape.columns, c.columns);
    EXPECT_EQ(shape.rows, c.rows);
    EXPECT_EQ(shape.seconds, c.seconds);
    EXPECT_EQ(rules::BoardName(c.board), c.name);
    EXPECT_EQ(rules::ParseBoard(c.name), c.board);
  }
  EXPECT_FALSE(rules::ParseBoard("hard").has_value());
  EXPECT_FALSE(rules::ParseBoard("").has_value());
}

// The preview holds the faces for 1000 ms; the turn-back flip takes 400 ms more; a tap at the
// very instant a flip ends finds it ended (what is due then comes first).
TEST(RulesPlay, ThePreviewAndTheTurnBackTakeNoTaps) {
  const Deal deal = rules::DealFor(3, Difficulty::Easy);
  const struct {
    int atMs;
    TapOutcome outcome;
  } cases[] = {{0, TapOutcome::Preview}, {999, TapOutcome::Preview}, {1000, TapOutcome::Flipping},
               {1399, TapOutcome::Flipping}, {1400, TapOutcome::FlipStarted}};
  for (const auto& c : cases) {
    Game game(deal);
    EXPECT_EQ(game.tap(0, c.atMs), c.outcome) << c.atMs;
  }
  Game game(deal);
  EXPECT_EQ(game.tap(-1, 2000), TapOutcome::BadCell);
  EXPECT_EQ(game.tap(12, 2000), TapOutcome::BadCell);
  game.advanceTo(1000);
  EXPECT_FALSE(game.previewing());
  EXPECT_EQ(game.cardState(5), CardState::Closing);
  game.advanceTo(1400);
  EXPECT_EQ(game.cardState(5), CardState::FaceDown);
}

TEST(RulesPlay, PairsScoreAndTurnBackWhenTheirFlipsEnd) {
  const Deal deal = rules::DealFor(8, Difficulty::Normal);
  const int a = 0, twin = twinOf(deal, 0), other = nonTwinOf(deal, 0);
  Game game(deal);
  ASSERT_EQ(game.tap(a, 2000), TapOutcome::FlipStarted);
  EXPECT_EQ(game.tap(a, 2100), TapOutcome::Flipping);
  ASSERT_EQ(game.tap(other, 2100), TapOutcome::FlipStarted);
  game.advanceTo(2399);
  EXPECT_EQ(game.cardState(a), CardState::Opening);
  EXPECT_EQ(game.score(), 96);  // two countdown seconds
  game.advanceTo(2400);
  EXPECT_EQ(game.selection(), std::vector<int>{a});
  EXPECT_EQ(game.tap(a, 2450), TapOutcome::FaceUp);
  game.advanceTo(2500);  // the pair: a mismatch, both turn back at once
  EXPECT_EQ(game.score(), 94);
  EXPECT_EQ(game.mismatches(), 1);
  EXPECT_TRUE(game.selection().empty());
  EXPECT_EQ(game.cardState(a), CardState::Closing);
  EXPECT_EQ(game.tap(a, 2899), TapOutcome::Flipping);
  ASSERT_EQ(game.tap(a, 2901), TapOutcome::FlipStarted);
  ASSERT_EQ(game.tap(twin, 2950), TapOutcome::FlipStarted);
  game.advanceTo(3350);
  EXPECT_EQ(game.score(), 92 + 20);
  EXPECT_EQ(game.matches(), 1);
  EXPECT_EQ(game.cardState(twin), CardState::Cleared);
  EXPECT_EQ(game.tap(twin, 4000), TapOutcome::Cleared);
  EXPECT_EQ(game.tap(a, 3999), TapOutcome::Late);

  auto events = game.takeEvents();
  std::vector<GameEvent::Kind> kinds;
  for (const auto& e : events)
    if (e.kind != GameEvent::Kind::Tick && e.kind != GameEvent::Kind::Closed) kinds.push_back(e.kind);
  using K = GameEvent::Kind;
  EXPECT_EQ(kinds, (std::vector<K>{K::PreviewOver, K::Opened, K::Opened, K::Mismatched, K::Opened, K::Opened, K::Matched}));
  const auto matched = std::find_if(events.begin(), events.end(), [](const GameEvent& e) { return e.kind == K::Matched; });
  EXPECT_EQ(matched->cell, a);
  EXPECT_EQ(matched->other, twin);
  EXPECT_EQ(matched->atMs, 3350);
  EXPECT_TRUE(game.takeEvents().empty());
}

TEST(RulesPlay, TheCountdownEndsTheGameAtItsLimitAndTheScoreStaysAtZero) {
  rules::BoardRules shape{2, 2, 80};
  Game game(rules::DealFor(4, shape));
  game.advanceTo(50000);
  EXPECT_EQ(game.score(), 0);
  const int cell = 0;
  const int other = nonTwinOf(game.deal(), cell);
  ASSERT_EQ(game.tap(cell, 50000), TapOutcome::FlipStarted);
  ASSERT_EQ(game.tap(other, 50001), TapOutcome::FlipStarted);
  game.advanceTo(51000);
  EXPECT_EQ(game.mismatches(), 1);
  EXPECT_EQ(game.score(), 0);

  Game normal(rules::DealFor(4, Difficulty::Normal));
  normal.advanceTo(44999);
  EXPECT_FALSE(normal.over());
  EXPECT_EQ(normal.secondsLeft(), 1);
  ASSERT_EQ(normal.tap(3, 44999), TapOutcome::FlipStarted);
  EXPECT_EQ(normal.tap(4, 45000), TapOutcome::Over) << "the last second comes before a tap at the limit";
  normal.advanceTo(46000);
  EXPECT_TRUE(normal.over());
  EXPECT_FALSE(normal.won());
  EXPECT_EQ(normal.endMs(), 45000);
  EXPECT_EQ(normal.score(), 10);
  EXPECT_EQ(normal.timeLeftMs(), 0);
  EXPECT_EQ(normal.cardState(3), CardState::Opening) << "a flip ending after the end compares nothing";
}

// A hold stops the game clock (the countdown and the preview, which starts again after it)
// while flips run on and may end the game.
TEST(RulesPlay, AHoldStopsTheClockButNotTheFlips) {
  const Deal deal = rules::DealFor(11, rules::BoardRules{2, 2, 45});
  Game game(deal);
  game.advanceTo(500);
  game.hold(10000);
  EXPECT_TRUE(game.previewing());
  EXPECT_EQ(game.nowMs(), 500);
  EXPECT_EQ(game.realMs(), 10500);
  game.advanceTo(1499);  // the hold hid the faces: a whole second again from its end
  EXPECT_TRUE(game.previewing());
  EXPECT_EQ(game.secondsLeft(), 44) << "the countdown does not wait for the preview";
  game.advanceTo(1500);
  EXPECT_FALSE(game.previewing());
  game.advanceTo(2000);
  EXPECT_EQ(game.score(), 96);

  const int a = 0, b = twinOf(deal, 0);
  ASSERT_EQ(game.tap(a, 2000), TapOutcome::FlipStarted);
  ASSERT_EQ(game.tap(b, 2100), TapOutcome::FlipStarted);
  game.advanceTo(2200);
  game.hold(60000);  // both flips end in the hold: the pair scores at game time 2200
  EXPECT_EQ(game.matches(), 1);
  EXPECT_EQ(game.nowMs(), 2200);
  EXPECT_EQ(game.score(), 116);
  EXPECT_EQ(game.secondsLeft(), 43);

  const int c = a == 1 || b == 1 ? (a == 2 || b == 2 ? 3 : 2) : 1;
  const int d = twinOf(deal, c);
  ASSERT_EQ(game.tap(c, 2300), TapOutcome::FlipStarted);
  ASSERT_EQ(game.tap(d, 2350), TapOutcome::FlipStarted);
  game.advanceTo(2400);
  game.hold(1000);  // the last pair: won under the hold, at its start
  EXPECT_TRUE(game.over());
  EXPECT_TRUE(game.won());
  EXPECT_EQ(game.endMs(), 2400);
  EXPECT_EQ(game.timeLeftMs(), 45000 - 2400);
  EXPECT_EQ(game.xp(), game.score());
  EXPECT_EQ(game.score(), 136);
}

// A wasted flip turns a card the player had turned up before and ends in a mismatch.
TEST(RulesPlay, WastedFlipsCountCardsSeenBeforeThatStillMismatch) {
  const Deal deal = rules::DealFor(21, Difficulty::Normal);
  const int a = 0, a2 = twinOf(deal, 0);
  const int b = nonTwinOf(deal, a);
  int c = 0;
  while (c == a || c == a2 || c == b || deal.cards[static_cast<std::size_t>(c)] == deal.cards[static_cast<std::size_t>(b)]) ++c;
  // Each pair of taps 500 ms apart, the next pair 1000 ms later.
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> pairs;
    int wasted;
  } cases[] = {
      {"two new cards", {{a, b}}, 0},
      {"the same mismatch again", {{a, b}, {a, b}}, 2},
      {"a seen card with a new one", {{a, b}, {c, b}}, 1},
      {"a seen card into its match", {{a, b}, {a2, a}}, 0},
      {"a new card, then its seen twin", {{b, a}, {a2, a}}, 0},
  };
  for (const auto& t : cases) {
    Game game(deal);
    int at = 1500;
    for (const auto& [x, y] : t.pairs) {
      ASSERT_EQ(game.tap(x, at), TapOutcome::FlipStarted) << t.what;
      ASSERT_EQ(game.tap(y, at + 100), TapOutcome::FlipStarted) << t.what;
      at += 1000;
    }
    game.advanceTo(at);
    EXPECT_EQ(game.wastedFlips(), t.wasted) << t.what;
  }
}

TEST(RulesLog, JsonRoundTripIsCompactAndRefusesWhatIsNotALog) {
  MoveLog log;
  log.taps = {{3, 1500}, {7, 1517}, {3, 2400}};
  log.holds = {{1520, 3000}, {2400, 16}};
  log.endMs = 2800;
  const nlohmann::json json = log.toJson();
  EXPECT_EQ(json.dump(), R"({"e":2800,"h":[1520,3000,880,16],"t":[3,1500,7,17,3,883],"v":1})");
  std::string error;
  EXPECT_EQ(MoveLog::fromJson(json, &error), log) << error;
  EXPECT_EQ(MoveLog::fromJson(nlohmann::json::parse(R"({"v":1,"e":0})"), &error), MoveLog{});

  const Deal hard = rules::DealFor(77, Difficulty::Hard);
  const MoveLog full = perfectGame(hard);
  ASSERT_TRUE(rules::Replay(77, Difficulty::Hard, full).won);
  EXPECT_LT(full.toJson().dump().size(), 400u);

  const struct {
    const char* json;
    const char* error;
  } bad[] = {
      {R"([])", "not an object"},
      {R"({"e":0})", "unknown version"},
      {R"({"v":2,"e":0})", "unknown version"},
      {R"({"v":1})", "no end time"},
      {R"({"v":1,"e":-1})", "end time out of range"},
      {R"({"v":1,"e":0,"t":{}})", "not an array"},
      {R"({"v":1,"e":0,"t":[1]})", "odd array"},
      {R"({"v":1,"e":0,"t":[1,"2"]})", "not an integer"},
      {R"({"v":1,"e":0,"t":[1,2.5]})", "not an integer"},
      {R"({"v":1,"e":0,"t":[1,-5]})", "out of range"},
      {R"({"v":1,"e":0,"h":[0,99999999999]})", "out of range"},
      {R"({"v":1,"e":0,"t":[1,80000000,1,80000000]})", "time out of range"},
  };
  for (const auto& b : bad) {
    error.clear();
    EXPECT_FALSE(MoveLog::fromJson(nlohmann::json::parse(b.json), &error).has_value()) << b.json;
    EXPECT_EQ(error, b.error) << b.json;
  }
  nlohmann::json tooMany{{"v", 1}, {"e", 0}, {"t", std::vector<int>(2 * (MoveLog::kMaxTaps + 1), 0)}};
  EXPECT_FALSE(MoveLog::fromJson(tooMany, nullptr).has_value());
}

TEST(RulesReplay, ALegalGameGivesItsResult) {
  const MoveLog log = perfectGame(rules::DealFor(5, Difficulty::Easy));
  const auto r = rules::Replay(5, Difficulty::Easy, log);
  ASSERT_TRUE(r.legal) << r.fault;
  EXPECT_EQ(r.fault, "");
  EXPECT_TRUE(r.won);
  EXPECT_EQ(r.matches, 6);
  EXPECT_EQ(r.mismatches, 0);
  EXPECT_EQ(r.wastedFlips, 0);
  EXPECT_EQ(r.timeLeftMs, 60000 - log.endMs);
  // 100 + 6 pairs, less two for each of the four whole seconds before the end (at 4167 ms).
  EXPECT_EQ(r.score, 100 + 120 - 8);
  EXPECT_EQ(r.xp, r.score);

  MoveLog lost;
  lost.endMs = 45000;
  const auto l = rules::Replay(5, Difficulty::Normal, lost);
  ASSERT_TRUE(l.legal) << l.fault;
  EXPECT_FALSE(l.won);
  EXPECT_EQ(l.score, 10);
  EXPECT_EQ(l.timeLeftMs, 0);
}

TEST(RulesReplay, LogsNoRealGameCanProduceAreRefused) {
  const Deal deal = rules::DealFor(9, Difficulty::Easy);
  const MoveLog good = perfectGame(deal);
  const int a = 0, twin = twinOf(deal, 0), other = nonTwinOf(deal, 0);
  using Taps = std::vector<MoveLog::Tap>;
  using Holds = std::vector<MoveLog::Hold>;
  const struct {
    const char* what;
    Taps taps;
    Holds holds;
    int endMs;
    const char* fault;
  } cases[] = {
      {"a tap in the preview", {{a, 900}}, {}, 60000, "preview"},
      {"a tap during the turn-back", {{a, 1200}}, {}, 60000, "too-fast"},
      {"the same card twice within a flip", {{a, 1500}, {a, 1800}}, {}, 60000, "too-fast"},
      {"a card waiting face up", {{a, 1500}, {a, 1950}}, {}, 60000, "face-up"},
      {"times out of order", {{a, 1600}, {other, 1500}}, {}, 60000, "unsorted"},
      {"a cell off the board", {{12, 1500}}, {}, 60000, "bad-cell"},
      {"a cleared cell", {{a, 1500}, {twin, 1500}, {a, 2500}}, {}, 60000, "cleared"},
      {"a tap past the countdown", {{a, 60001}}, {}, 60001, "clock"},
      {"an end past the countdown", {}, {}, 60001, "clock"},
      {"a hold of no time", {}, {{2000, 0}}, 60000, "hold"},
      {"holds out of order", {}, {{3000, 10}, {2000, 10}}, 60000, "hold"},
      {"not over at its end", {{a, 1500}}, {}, 30000, "unfinished"},
      {"over before its end", good.taps, {}, good.endMs + 1, "end"},
      {"a tap after the win", [&] { auto t = good.taps; t.push_back({a, good.endMs + 10}); return t; }(), {}, good.endMs + 10, "over"},
      {"a hold after the win", good.taps, {{good.endMs + 10, 100}}, good.endMs + 10, "over"},
  };
  for (const auto& c : cases) {
    MoveLog log;
    log.taps = c.taps;
    log.holds = c.holds;
    log.endMs = c.endMs;
    const auto r = rules::Replay(9, Difficulty::Easy, log);
    EXPECT_FALSE(r.legal) << c.what;
    EXPECT_EQ(r.fault, c.fault) << c.what;
    EXPECT_EQ(r.score, 0) << c.what;
  }
  EXPECT_TRUE(rules::Replay(9, Difficulty::Easy, good).legal);
  EXPECT_FALSE(rules::Replay(10, Difficulty::Easy, good).legal) << "another seed, another board";
}

// Random deals and random play, taps at random moments (many refused) and random holds: the
// accepted taps, recorded as the game records them, replay to the very same result, also after
// a trip through JSON.
TEST(RulesReplay, RandomPlayReplaysToTheSameResult) {
  std::mt19937_64 random(1234);  // only picks the moves; the deals come from the rules' own generator
  for (int round = 0; round < 400; ++round) {
    const std::uint64_t seed = random();
    const auto board = static_cast<Difficulty>(round % 3);
    Game game(rules::DealFor(seed, board));
    MoveLog log;
    int now = 0;
    while (!game.over()) {
      now += static_cast<int>(random() % 300);
      if (random() % 10 == 0) {
        now += 1;  // a hold never shares its time with an earlier tap
        game.advanceTo(now);
        if (game.over()) break;
        const int forMs = 1 + static_cast<int>(random() % 2000);
        if (!log.holds.empty() && log.holds.back().atMs == now) {
          log.holds.back().forMs += forMs;
        } else {
          log.holds.push_back({now, forMs});
        }
        game.hold(forMs);
        continue;
      }
      const int cell = static_cast<int>(random() % static_cast<std::uint64_t>(game.cells()));
      if (game.tap(cell, now) == TapOutcome::FlipStarted) log.taps.push_back({cell, now});
    }
    log.endMs = game.endMs();
    const auto expected = rules::ResultOf(game);
    auto parsed = MoveLog::fromJson(nlohmann::json::parse(log.toJson().dump()), nullptr);
    ASSERT_TRUE(parsed.has_value());
    const auto r = rules::Replay(seed, board, *parsed);
    ASSERT_TRUE(r.legal) << "round " << round << ": " << r.fault;
    EXPECT_EQ(r.score, expected.score) << round;
    EXPECT_EQ(r.won, expected.won) << round;
    EXPECT_EQ(r.timeLeftMs, expected.timeLeftMs) << round;
    EXPECT_EQ(r.matches, expected.matches) << round;
    EXPECT_EQ(r.mismatches, expected.mismatches) << round;
    EXPECT_EQ(r.wastedFlips, expected.wastedFlips) << round;

    // Played back a frame's worth at a time, or partly and then skipped: the same game.
    for (const bool skipping : {false, true}) {
      Game again(rules::DealFor(seed, board));
      rules::LogPlayer player(*parsed);
      std::size_t taps = 0;
      auto tapped = [&](int) { ++taps; };
      for (int slices = 0; !player.done(again) && slices < 100000; ++slices) {
        player.play(again, 1 + static_cast<int>(random() % 40), tapped);
        if (skipping && again.realMs() > 5000) player.skip(again, tapped);
      }
      ASSERT_TRUE(again.over()) << round;
      EXPECT_EQ(taps, log.taps.size()) << round;
      EXPECT_EQ(again.endMs(), log.endMs) << round;
      EXPECT_EQ(again.score(), expected.score) << round;
      EXPECT_EQ(again.wastedFlips(), expected.wastedFlips) << round;
      EXPECT_EQ(again.realMs(), game.realMs()) << round;
    }
  }
}

// A peek is a marked hold of a second: counted (it keeps the game off the boards), kept by the
// JSON form, and refused without its hold, with too short a hold, or in the preview.
TEST(RulesReplay, PeeksAreMarkedHoldsOutsideThePreview) {
  const Deal deal = rules::DealFor(9, Difficulty::Easy);
  MoveLog log = perfectGame(deal);
  log.holds = {{1500, rules::kPeekMs}};
  log.peeks = {1500};
  const auto r = rules::Replay(9, Difficulty::Easy, log);
  ASSERT_TRUE(r.legal) << r.fault;
  EXPECT_EQ(r.peeks, 1);
  EXPECT_TRUE(r.won);
  EXPECT_EQ(rules::Replay(9, Difficulty::Easy, perfectGame(deal)).peeks, 0);
  const auto json = log.toJson();
  EXPECT_EQ(json["p"], nlohmann::json::array({1500}));
  EXPECT_EQ(MoveLog::fromJson(json, nullptr), log);
  EXPECT_FALSE(perfectGame(deal).toJson().contains("p")) << "no peek, no entry";

  const struct {
    const char* what;
    std::vector<MoveLog::Hold> holds;
    std::vector<int> peeks;
  } refused[] = {
      {"a peek with no hold", {}, {1500}},
      {"a peek beside another time's hold", {{1400, 1000}}, {1500}},
      {"a peek held too briefly", {{1500, 999}}, {1500}},
      {"a peek in the preview", {{500, 1000}}, {500}},
      {"the same peek twice", {{1500, 1000}}, {1500, 1500}},
  };
  for (const auto& c : refused) {
    MoveLog bad = perfectGame(deal);
    bad.holds = c.holds;
    bad.peeks = c.peeks;
    const auto b = rules::Replay(9, Difficulty::Easy, bad);
    EXPECT_FALSE(b.legal) << c.what;
    EXPECT_EQ(b.fault, "peek") << c.what;
  }
  EXPECT_FALSE(MoveLog::fromJson({{"v", 1}, {"e", 10}, {"p", {-1}}}, nullptr)) << "negative time";
}
