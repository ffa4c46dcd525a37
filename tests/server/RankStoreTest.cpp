// The two rank stores answer the same windows for the same changes: many ties, replayed older
// changes, players without a value, windows at both edges; with a read replica too. A replica
// serves windows only while it replicates the primary and keeps up with it, and never a fresh
// change of this instance.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/RankBoard.h"
#include "server/RedisRanks.h"
#include "server/ServerLog.h"
#include "server/SqliteStorage.h"
#include "tests/backend/support/FakePeer.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/server/support/TestRedis.h"
#include "tests/support/NeededService.h"

namespace {

srv::RedisAddress addressOf(const testsupport::TestRedis& server) { return *srv::parseRedisUrl(server.url()); }

srv::Result<srv::RedisValue> command(const testsupport::TestRedis& server, const std::vector<std::string>& args) {
  srv::RedisConnection c(addressOf(server), 2000);
  return c.command(args);
}

// Window reads a Redis server has answered (their commands, inside scripts or not; a script
// whose read the replica refused counts as failed).
long long windowReads(const testsupport::TestRedis& server) {
  auto info = command(server, {"INFO", "commandstats"});
  auto count = [&](std::size_t line, const std::string& field) {
    auto pos = info->text.find(field + "=", line);
    return pos == std::string::npos ? 0 : std::atoll(info->text.c_str() + pos + field.size() + 1);
  };
  long long answered = 0;
  for (const std::string name : {"evalsha_ro", "eval_ro", "zrevrange"})
    if (auto line = info->text.find("cmdstat_" + name + ":"); line != std::string::npos)
      answered += count(line, "calls") - count(line, "failed_calls");
  return answered;
}

// Waits (in Redis) until the replica holds every write the primary took.
bool caughtUp(const testsupport::TestRedis& primary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto acked = command(primary, {"WAIT", "1", "100"});
    if (acked && acked->integer >= 1) return true;
  }
  return false;
}

// A TCP relay in front of a server, for a replica's link to its primary: while held, what the
// server sends stays in the relay, so the replica falls behind with its link still up.
class Relay {
 public:
  explicit Relay(int targetPort)
      : peer_([this, targetPort](testsupport::FakePeer& peer, int fd) { carry(peer, fd, targetPort); }) {}
  int port() const { return peer_.port(); }
  // Takes effect before it returns: the link begins a new round of waiting (a relay that carries
  // nothing has none to wait for).
  void hold(bool held) {
    held_ = held;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int seen = rounds_; rounds_ < seen + 2 && std::chrono::steady_clock::now() < until;) std::this_thread::yield();
  }

 private:
  void carry(testsupport::FakePeer& peer, int client, int targetPort) {
    int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(targetPort));
    if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(server);
      return;
    }
    char buf[65536];
    for (bool open = true; open && !peer.stopping(); ++rounds_) {
      std::vector<pollfd> polls{{client, POLLIN, 0}};
      if (!held_) polls.push_back({server, POLLIN, 0});
      if (poll(polls.data(), polls.size(), 20) <= 0) continue;
      for (const pollfd& p : polls) {
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = read(p.fd, buf, sizeof buf);
        open = n > 0 && testsupport::FakePeer::writeAll(p.fd == client ? server : client,
                                                        std::string(buf, static_cast<std::size_t>(n)));
        if (!open) break;
      }
    }
    close(server);
  }

  std::atomic<bool> held_{false};
  std::atomic<int> rounds_{0};
  testsupport::FakePeer peer_;  // last: its threads use the members above
};

struct Stores {
  // Declared first so it goes last: the storage below still writes its files while it closes.
  struct ScratchDir {
    std::string path = testsupport::makeTempDir("memory-ranks-");
    ~ScratchDir() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } scratch;
  std::string dir = scratch.path;
  srv::SqliteStorage storage{dir + "/ranks.sqlite"};  // empty: the stores learn only from apply()
  std::int64_t nowMs = 1'000'000;
  std::unique_ptr<srv::RedisRanks> redis;

  Stores(const testsupport::TestRedis& primary, const testsupport::TestRedis* replica,
         int gatherUs = srv::RedisRanksSettings{}.gatherUs) {
    EXPECT_TRUE(storage.open());
    srv::RedisRanksSettings rs;
    rs.upkeepMs = 0;
    rs.gatherUs = gatherUs;
    rs.clock = [this] { return nowMs; };
    if (replica) rs.replicas.push_back(*srv::parseRedisUrl(replica->socketUrl()));
    redis = std::make_unique<srv::RedisRanks>(storage, addressOf(primary), rs);
  }
  ~Stores() { redis.reset(); }
  // Past the time in which this instance reads its own changes from the primary.
  void settle() { nowMs += srv::RedisRanksSettings{}.ownWritesMs; }
};

class RankStoreTest : public ::testing::TestWithParam<bool> {};

TEST_P(RankStoreTest, RedisAndTheInProcessIndexAnswerTheSameWindows) {
  srv::setServerLogEnabled(false);
  const bool withReplica = GetParam();
  testsupport::TestRedis primary;
  MEMORY_NEED_SERVICE(primary.started(), "Redis unavailable: " << primary.unavailableReason());
  std::unique_ptr<testsupport::TestRedis> replica;
  if (withReplica) {
    replica = std::make_unique<testsupport::TestRedis>(primary.port());
    ASSERT_TRUE(replica->started()) << replica->unavailableReason();
  }
  Stores stores(primary, replica.get());
  srv::RankBoard local(stores.storage, 0);
  srv::RedisRanks& redis = *stores.redis;
  ASSERT_TRUE(local.start());
  ASSERT_TRUE(redis.start());

  std::mt19937 rng(11);
  std::vector<srv::StatChange> changes;
  for (std::int64_t seq = 1; seq <= 400; ++seq) {
    std::int64_t row = 1 + rng() % 60, value = static_cast<std::int64_t>(rng() % 12) - 3;
    changes.push_back({row, seq % 5 == 0 ? "Other" : "HighScore", value, seq});
    if (seq % 37 == 0) changes.push_back({row, "HighScore", 1000, seq - 20});  // a late replay of an old change
  }
  for (std::size_t i = 0; i < changes.size(); i += 7) {
    std::vector<srv::StatChange> batch(changes.begin() + i, changes.begin() + std::min(i + 7, changes.size()));
    local.apply(batch);
    redis.apply(batch);
  }
  ASSERT_EQ(redis.pending(), 0u);
  long long primaryReads = 0, replicaReads = 0;
  if (withReplica) {
    ASSERT_TRUE(caughtUp(primary));
    stores.settle();
    ASSERT_TRUE(redis.maintain());
    ASSERT_EQ(redis.usableReplicas(), 1u);
    primaryReads = windowReads(primary);
    replicaReads = windowReads(*replica);
  }

  std::vector<std::int64_t> rows;
  for (std::int64_t r = 1; r <= 65; ++r) rows.push_back(r);  // 61..65 have no value
  for (const std::string stat : {"HighScore", "Other", "Missing"}) {
    for (std::int64_t start : {0, 5, 58, 200}) {
      EXPECT_EQ(*local.top(stat, start, 10, 1), *redis.top(stat, start, 10, 1)) << stat << " top from " << start;
    }
    for (std::int64_t row : rows) {
      for (std::int64_t count : {1, 4, 11, 100}) {
        auto expected = local.around(stat, row, count, row);
        ASSERT_TRUE(expected);
        EXPECT_EQ(*expected, *redis.around(stat, row, count, row)) << stat << " around " << row << " x" << count;
      }
    }
    EXPECT_EQ(*local.keysOf(stat, rows), *redis.keysOf(stat, rows)) << stat;
  }
  EXPECT_FALSE(local.around("HighScore", 1, 10, 1)->empty());
  if (withReplica) {
    EXPECT_EQ(windowReads(primary), primaryReads) << "a window was read from the primary";
    EXPECT_GE(windowReads(*replica), replicaReads + 3 * (4 + 65 * 4 + 1));
  }
}

// Changes gather in the instance before they go to Redis in one call: other instances see them
// once sent, the instance itself at once, and none is left behind when it stops.
TEST(RankStoreSenderTest, AnInstanceReadsItsOwnChangesAtOnceAndSendsWhatItHoldsWhenItStops) {
  srv::setServerLogEnabled(false);
  testsupport::TestRedis primary;
  MEMORY_NEED_SERVICE(primary.started(), "Redis unavailable: " << primary.unavailableReason());
  auto writer = std::make_unique<Stores>(primary, nullptr, 60'000'000);  // gathers for a minute
  Stores reader(primary, nullptr);
  ASSERT_TRUE(writer->redis->start());
  ASSERT_TRUE(reader.redis->start());
  using Board = std::vector<srv::RankEntry>;

  writer->redis->apply({{1, "HighScore", 10, 1}});
  EXPECT_EQ(*reader.redis->top("HighScore", 0, 10, 0), Board{}) << "still gathering in the writer";
  EXPECT_EQ(*writer->redis->top("HighScore", 0, 10, 0), (Board{{1, 10, 0}})) << "its read sends it first";
  EXPECT_EQ(*reader.redis->top("HighScore", 0, 10, 0), (Board{{1, 10, 0}}));

  writer->redis->apply({{2, "HighScore", 20, 2}});
  writer.reset();
  EXPECT_EQ(*reader.redis->top("HighScore", 0, 10, 0), (Board{{2, 20, 0}, {1, 10, 1}}));
}

// A window is read in two calls (the place, then the window from it): another instance's writes
// in between, moving the player from one end of the board to the other and growing the board,
// never give a window without the player or out of order.
TEST(RankStoreWindowTest, AWindowHoldsThePlayerWhileAnotherInstanceMovesThemAcrossTheBoard) {
  srv::setServerLogEnabled(false);
  testsupport::TestRedis primary;
  MEMORY_NEED_SERVICE(primary.started(), "Redis unavailable: " << primary.unavailableReason());
  Stores writer(primary, nullptr, 0);
  Stores reader(primary, nullptr);
  ASSERT_TRUE(writer.redis->start());
  ASSERT_TRUE(reader.redis->start());
  constexpr std::int64_t kPlayer = 100'000;
  std::int64_t seq = 0;
  std::vector<srv::StatChange> board;
  for (std::int64_t row = 1; row <= 200; ++row) board.push_back({row, "HighScore", row * 10, ++seq});
  board.push_back({kPlayer, "HighScore", 1'000, ++seq});
  writer.redis->apply(board);
  ASSERT_EQ(writer.redis->pending(), 0u);

  struct Moves {  // stopped and joined however the test ends
    std::atomic<bool> stop{false};
    std::thread thread;
    ~Moves() {
      stop = true;
      thread.join();
    }
  } moves;
  moves.thread = std::thread([&] {
    for (std::int64_t n = 0; !moves.stop.load(); ++n) {
      writer.redis->apply({{kPlayer, "HighScore", n % 2 ? 5 : 5'000, ++seq}, {1'000 + n, "HighScore", n % 3000, ++seq}});
      writer.redis->pending();  // sent before the next
    }
  });
  int answered = 0;
  for (int reads = 0; reads < 400; ++reads) {
    for (std::int64_t count : {4, 5}) {
      auto window = reader.redis->around("HighScore", kPlayer, count, kPlayer);
      if (!window && window.error().code == srv::ErrorCode::StorageBusy) continue;  // refused, never wrong
      ASSERT_TRUE(window) << window.error().message;
      ASSERT_EQ(window->size(), static_cast<std::size_t>(count));
      bool holds = false;
      for (std::size_t i = 0; i < window->size(); ++i) {
        const srv::RankEntry& e = (*window)[i];
        holds = holds || e.rowId == kPlayer;
        if (i == 0) continue;
        EXPECT_EQ(e.position, (*window)[i - 1].position + 1);
        EXPECT_LE(e.value, (*window)[i - 1].value);
      }
      ASSERT_TRUE(holds) << "read " << reads << ": the window lost the player";
      ++answered;
    }
  }
  EXPECT_GT(answered, 400) << "most windows are answered";
}

INSTANTIATE_TEST_SUITE_P(Redis, RankStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithReplica" : "PrimaryOnly"; });

TEST(RankStoreReplicaTest, AReplicaServesWindowsOnlyWhileInSyncAndNeverAFreshChangeOfThisInstance) {
  srv::setServerLogEnabled(false);
  testsupport::TestRedis primary;
  MEMORY_NEED_SERVICE(primary.started(), "Redis unavailable: " << primary.unavailableReason());
  testsupport::TestRedis replica(primary.port());
  ASSERT_TRUE(replica.started()) << replica.unavailableReason();
  Stores stores(primary, &replica);
  srv::RedisRanks& ranks = *stores.redis;
  ASSERT_TRUE(ranks.start());
  ranks.apply({{1, "HighScore", 10, 1}, {2, "HighScore", 20, 2}});
  ranks.flush();
  ASSERT_TRUE(caughtUp(primary));
  stores.settle();
  ASSERT_TRUE(ranks.maintain());
  ASSERT_EQ(ranks.usableReplicas(), 1u);

  // Which server answered the reads `reads` makes: "primary", "replica" or "both".
  auto servedBy = [&](const std::function<void()>& reads) {
    long long p = windowReads(primary), r = windowReads(replica);
    reads();
    bool onPrimary = windowReads(primary) > p, onReplica = windowReads(replica) > r;
    return std::string(onPrimary && onReplica ? "both" : onPrimary ? "primary" : onReplica ? "replica" : "none");
  };
  using Board = std::vector<srv::RankEntry>;
  const Board all{{3, 30, 0}, {2, 20, 1}, {1, 10, 2}};

  // Player 3's change: for a while this instance reads their windows, and what they view, from
  // the primary, and everyone else's from the replica.
  ranks.apply({{3, "HighScore", 30, 3}});
  EXPECT_EQ(servedBy([&] {
              EXPECT_EQ(*ranks.around("HighScore", 3, 3, 3), all);
              EXPECT_EQ(*ranks.top("HighScore", 0, 10, 3), all);
              EXPECT_EQ(*ranks.around("HighScore", 1, 3, 3), all);  // player 3 viewing another's window
              EXPECT_EQ(ranks.keysOf("HighScore", {1, 3})->size(), 2u);
            }),
            "primary");
  ASSERT_TRUE(caughtUp(primary));
  EXPECT_EQ(servedBy([&] { EXPECT_EQ(*ranks.top("HighScore", 0, 10, 1), all); }), "replica");
  stores.settle();
  EXPECT_EQ(servedBy([&] { EXPECT_EQ(*ranks.around("HighScore", 3, 3, 3), all); }), "replica");

  // A replica whose link goes down refuses reads: the read that finds out is answered by the
  // primary, and the replica is left out until the upkeep finds it in sync again.
  ASSERT_EQ(command(replica, {"REPLICAOF", "127.0.0.1", std::to_string(testsupport::freeLoopbackPort())})->text, "OK");
  EXPECT_EQ(servedBy([&] { EXPECT_EQ(*ranks.around("HighScore", 1, 3, 1), all); }), "primary");
  EXPECT_EQ(ranks.usableReplicas(), 0u);
  ASSERT_TRUE(ranks.maintain());
  EXPECT_EQ(ranks.usableReplicas(), 0u);
  ASSERT_EQ(command(replica, {"REPLICAOF", "127.0.0.1", std::to_string(primary.port())})->text, "OK");
  ASSERT_TRUE(caughtUp(primary));
  ASSERT_TRUE(ranks.maintain());
  EXPECT_EQ(ranks.usableReplicas(), 1u);
  EXPECT_EQ(servedBy([&] { EXPECT_EQ(*ranks.top("HighScore", 0, 10, 1), all); }), "replica");

  // A replica promoted away from this primary serves reads (and takes writes) of its own: the
  // upkeep leaves it out, so its stray entry never shows.
  ASSERT_EQ(command(replica, {"REPLICAOF", "NO", "ONE"})->text, "OK");
  ASSERT_TRUE(command(replica, {"ZADD", "memory:z:HighScore", "99", "0000000000000001:9"}));
  ASSERT_TRUE(ranks.maintain());
  EXPECT_EQ(ranks.usableReplicas(), 0u);
  EXPECT_EQ(servedBy([&] {
              EXPECT_EQ(*ranks.top("HighScore", 0, 10, 1), all);
              EXPECT_EQ(*ranks.around("HighScore", 2, 3, 2), all);
            }),
            "primary");
}

TEST(RankStoreReplicaTest, AReplicaThatFallsBehindIsLeftOutAlsoByAnInstanceThatStartsMeanwhile) {
  srv::setServerLogEnabled(false);
  testsupport::TestRedis primary;
  MEMORY_NEED_SERVICE(primary.started(), "Redis unavailable: " << primary.unavailableReason());
  Relay link(primary.port());
  ASSERT_GT(link.port(), 0);
  testsupport::TestRedis replica(link.port());
  ASSERT_TRUE(replica.started()) << replica.unavailableReason();
  Stores running(primary, &replica);
  ASSERT_TRUE(running.redis->start());
  running.redis->apply({{1, "HighScore", 10, 1}, {2, "HighScore", 20, 2}});
  running.redis->flush();
  ASSERT_TRUE(caughtUp(primary));
  running.settle();
  ASSERT_TRUE(running.redis->maintain());
  ASSERT_EQ(running.redis->usableReplicas(), 1u);

  // The replica stops receiving the primary's writes; its link stays up.
  link.hold(true);
  running.redis->apply({{3, "HighScore", 30, 3}});
  running.settle();
  using Board = std::vector<srv::RankEntry>;
  const Board all{{3, 30, 0}, {2, 20, 1}, {1, 10, 2}};
  ASSERT_TRUE(running.redis->maintain());  // the round that measures the primary after the write
  ASSERT_TRUE(running.redis->maintain());
  EXPECT_EQ(running.redis->usableReplicas(), 0u);
  EXPECT_EQ(*running.redis->top("HighScore", 0, 10, 1), all);

  // An instance starting now has no earlier measure of the primary: it does not trust the
  // replica until a round shows it keeps up.
  Stores starting(primary, &replica);
  ASSERT_TRUE(starting.redis->start());
  EXPECT_EQ(starting.redis->usableReplicas(), 0u);
  EXPECT_EQ(*starting.redis->top("HighScore", 0, 10, 1), all);
  ASSERT_TRUE(starting.redis->maintain());
  EXPECT_EQ(starting.redis->usableReplicas(), 0u);
  EXPECT_EQ(*starting.redis->top("HighScore", 0, 10, 1), all);

  link.hold(false);
  ASSERT_TRUE(caughtUp(primary));
  for (Stores* s : {&running, &starting}) {
    ASSERT_TRUE(s->redis->maintain());
    EXPECT_EQ(s->redis->usableReplicas(), 1u);
  }
  const long long before = windowReads(replica);
  EXPECT_EQ(*starting.redis->top("HighScore", 0, 10, 1), all);
  EXPECT_EQ(windowReads(replica), before + 1);
}

}  // namespace
