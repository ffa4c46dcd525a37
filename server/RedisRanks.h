// The rank store shared by many instances: one Redis sorted set per statistic.
//
// A member is "<16 digits: kMaxSeq - change number>:<row id>" and its score the value, so that
// Redis's reverse order (higher score first, then the greater member) puts the earlier change
// first among equal values, as the in-process index does. A hash per statistic maps each row id
// to its current member. Scripts make each update one round trip and a window two (the place,
// then the window from the first place RankStore's windowStart gives for it, read again if a
// write came in between); an update older (by change number) than the one held is ignored, so
// replays are harmless.
//
// Storage is the truth and Redis is caught up from it: a change that could not be sent is sent
// again by the upkeep; a Redis that restarted (its run id differs from the one recorded when it
// was filled) is filled again; and, because an instance may die between its commit and its
// update, the upkeep re-sends from storage, behind a shared watermark, every change numbered
// more than `catchUpLagMs` ago (by then its transaction has ended). One instance at a time does
// the filling and the catching up (a lock key with an expiry).
//
// Read replicas of that Redis (optional) take the window reads; everything else stays on the
// primary. The upkeep checks each replica every round and uses it only while it replicates this
// primary, its link is up and it holds at least what the primary held one round earlier (so not
// in the first round after a start or a restart of the primary); a
// replica that answers an error (a lost link under replica-serve-stale-data no, or none at all)
// is dropped at once and the read goes to the primary. So that a player sees their own change,
// the windows of a player whose value this instance changed within `ownWritesMs` are read from
// the primary.
//
// Changes are sent by a background sender, those of many requests in one script call, so a
// request does not wait for Redis and Redis runs one call for many changes. A read from the
// primary first waits until what this instance had handed in is sent (or set aside for the
// upkeep), so an instance reads its own changes as if they had been sent at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "server/RankStore.h"
#include "server/RedisConnection.h"

namespace srv {

struct RedisRanksSettings {
  std::string prefix = "memory:";      // in front of every key
  int timeoutMs = 1000;                // connect and reply time-out
  std::int64_t catchUpLagMs = 2000;    // longer than any statistic write transaction
  int upkeepMs = 1000;                 // how often the background upkeep runs (0: never; call maintain())
  std::function<std::int64_t()> clock; // ms; the system clock when empty
  std::vector<RedisAddress> replicas;  // read replicas of the primary
  std::int64_t ownWritesMs = 1000;     // how long a changed player's windows come from the primary
  int gatherUs = 500;                  // how long the sender lets changes gather (0: sends at once)
};

class RedisRanks final : public RankStore {
 public:
  // `storage` must outlive the store.
  RedisRanks(Storage& storage, RedisAddress address, RedisRanksSettings settings = {});
  ~RedisRanks() override;
  RedisRanks(const RedisRanks&) = delete;
  RedisRanks& operator=(const RedisRanks&) = delete;

  // Fills Redis from storage only when this Redis process has not been filled yet; then starts
  // the upkeep.
  Status start() override;
  void apply(const std::vector<StatChange>& changes) override;
  Result<std::vector<RankEntry>> top(const std::string& statistic, std::int64_t start, std::int64_t count,
                                     std::int64_t viewer) override;
  Result<std::vector<RankEntry>> around(const std::string& statistic, std::int64_t rowId, std::int64_t count,
                                        std::int64_t viewer) override;
  Result<std::vector<std::optional<RankIndex::Key>>> keysOf(const std::string& statistic,
                                                             const std::vector<std::int64_t>& rowIds) override;
  // Empties every configured board and fills them again from storage.
  Status rebuild() override;
  Status remove(std::int64_t rowId, const std::vector<std::string>& statistics) override;
  std::vector<std::pair<std::string, std::size_t>> sizes(const std::vector<std::string>& statistics) override;

  // One round of upkeep: checks the replicas, re-sends what could not be sent, refills a
  // restarted Redis, catches up changes older than the lag.
  Status maintain();
  // Waits until every change handed in so far is sent, or kept for the upkeep (at most the
  // time-out).
  void flush();
  // Changes waiting to be sent again (after the sender has tried what it was handed).
  std::size_t pending();
  // The replicas window reads may use now.
  std::size_t usableReplicas() const;

  struct Script {
    std::string text, sha;
  };

 private:
  // One Redis server and its idle connections.
  struct Node {
    explicit Node(RedisAddress a) : address(std::move(a)) {}
    RedisAddress address;
    std::mutex mutex;
    std::vector<std::unique_ptr<RedisConnection>> idle;
    std::atomic<bool> usable{false};  // replicas only: may serve window reads
  };

  Result<RedisValue> run(const std::vector<std::string>& args) { return run(primary_, args); }
  Result<RedisValue> run(Node& node, const std::vector<std::string>& args);
  Result<RedisValue> eval(const Script& script, const std::vector<std::string>& keys,
                          const std::vector<std::string>& args) {
    return eval(primary_, script, keys, args, false);
  }
  // `readOnly`: the script only reads (runs on a replica too).
  Result<RedisValue> eval(Node& node, const Script& script, const std::vector<std::string>& keys,
                          const std::vector<std::string>& args, bool readOnly);
  // Runs a window read on a usable replica, or on the primary when there is none, when `fresh`
  // (a recent change of this instance is involved), or when the replica fails.
  Result<RedisValue> read(bool fresh, const std::function<Result<RedisValue>(Node&)>& query);
  // Whether this instance changed the player's values within ownWritesMs (may err towards yes).
  bool changedRecently(std::int64_t rowId) const;
  // REQUIRES: upkeepMutex_ held.
  void checkReplicas();
  Status send(std::span<const StatChange> changes);
  // Keeps changes that could not be sent for the upkeep, or gives up on them (fill again).
  void keep(std::span<const StatChange> changes);
  void sendQueued();
  // Fills from storage while holding the lock; `clear` first deletes the configured boards.
  Status fill(bool clear);
  // What `filled` holds once this instance filled the store: the Redis run and this storage.
  std::string fillStamp(const std::string& runId) const;
  // Whether a `filled` stamp names another storage than this instance's.
  bool filledFromElsewhere(const std::string& stamp) const;
  Status catchUp();
  Result<bool> lock();
  void unlock();
  std::int64_t now() const;
  std::string boardKey(const std::string& statistic) const { return settings_.prefix + "z:" + statistic; }
  std::string memberKey(const std::string& statistic) const { return settings_.prefix + "h:" + statistic; }

  Storage& storage_;
  RedisRanksSettings settings_;
  std::string lockToken_;
  Node primary_;
  std::vector<std::unique_ptr<Node>> replicas_;
  std::atomic<std::size_t> nextReplica_{0};
  // With replicas: per slot (row ids hashed), when this instance last changed a row of it.
  std::unique_ptr<std::atomic<std::int64_t>[]> changed_;

  mutable std::mutex pendingMutex_;
  std::vector<StatChange> pending_;
  bool overflowed_ = false;  // too much was pending: fill again instead

  std::mutex queueMutex_;
  std::condition_variable queueCv_;  // the sender: something to send, or stop
  std::condition_variable sentCv_;   // readers: a send ended
  std::vector<StatChange> queue_;
  std::uint64_t handedIn_ = 0, done_ = 0;  // changes handed to the sender, and sent or kept of them
  bool senderRunning_ = false;  // apply() hands changes to the sender (else it sends them itself)
  bool senderIdle_ = false, hurry_ = false, senderStop_ = false;
  std::thread sender_;

  std::mutex upkeepMutex_;
  std::deque<std::pair<std::int64_t, std::int64_t>> marks_;  // (time, highest change number then)
  std::string primaryReplId_;        // the primary's replication stream and its offset at the
  long long primaryOffset_ = -1;     // last replica check

  std::mutex stopMutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false;
  std::thread upkeep_;
};

}  // namespace srv
