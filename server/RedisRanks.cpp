#include "server/RedisRanks.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "server/ServerLog.h"
#include "server/Tickets.h"

namespace srv {
namespace {

constexpr std::int64_t kMaxSeq = 9'000'000'000'000'000;  // below 2^53: exact in Lua's numbers
constexpr std::size_t kMaxPending = 100'000;
constexpr std::size_t kSendBatch = 128;  // changes per script call: a few hundred microseconds of Redis
constexpr int kFillBatch = 2'000;
constexpr int kLockMs = 60'000;
// Window reads tried again at most this often when a write moved the place in between.
constexpr int kWindowTries = 4;
constexpr std::size_t kChangedSlots = std::size_t{1} << 17;  // few false "recently" at thousands of changes/s

RedisRanks::Script script(std::string text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha1(), nullptr);
  std::string hex;
  for (unsigned i = 0; i < len; ++i) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", digest[i]);
    hex += b;
  }
  return {std::move(text), hex};
}

// KEYS: board, members, board, members, ...; ARGV: row, score, member per pair of keys.
const RedisRanks::Script& applyScript() {
  static const auto s = script(R"LUA(
for i = 1, #KEYS, 2 do
  local j = (i - 1) / 2 * 3
  local row, score, member = ARGV[j + 1], ARGV[j + 2], ARGV[j + 3]
  local old = redis.call('HGET', KEYS[i + 1], row)
  if not old or tonumber(string.sub(old, 1, 16)) >= tonumber(string.sub(member, 1, 16)) then
    if old and old ~= member then redis.call('ZREM', KEYS[i], old) end
    redis.call('ZADD', KEYS[i], score, member)
    redis.call('HSET', KEYS[i + 1], row, member)
  end
end
return 0
)LUA");
  return s;
}

// KEYS: board, members; ARGV: row. Answers ranked (0/1), position (the board's size when not
// ranked) and the board's size: what the window's first place is worked out from.
const RedisRanks::Script& placeScript() {
  static const auto s = script(R"LUA(
local member = redis.call('HGET', KEYS[2], ARGV[1])
local pos = member and redis.call('ZREVRANK', KEYS[1], member)
local card = redis.call('ZCARD', KEYS[1])
if pos then return {1, pos, card} end
return {0, card, card}
)LUA");
  return s;
}

// KEYS: board, members; ARGV: row, first place, count. Answers what placeScript answers, read
// again at this moment, and the window from that first place: member and score of each place.
// The caller checks that the first place still follows from the place (a write may have come
// between the two calls).
const RedisRanks::Script& windowScript() {
  static const auto s = script(R"LUA(
local member = redis.call('HGET', KEYS[2], ARGV[1])
local pos = member and redis.call('ZREVRANK', KEYS[1], member)
local card = redis.call('ZCARD', KEYS[1])
local start = tonumber(ARGV[2])
local range = redis.call('ZREVRANGE', KEYS[1], start, start + tonumber(ARGV[3]) - 1, 'WITHSCORES')
if pos then return {1, pos, card, range} end
return {0, card, card, range}
)LUA");
  return s;
}

// KEYS: board, members; ARGV: rows. Answers member and score per row (false when unranked), two
// calls per thousand rows.
const RedisRanks::Script& keysScript() {
  static const auto s = script(R"LUA(
local out = {}
for first = 1, #ARGV, 1000 do
  local members = redis.call('HMGET', KEYS[2], unpack(ARGV, first, math.min(first + 999, #ARGV)))
  local found = {}
  for k = 1, #members do if members[k] then found[#found + 1] = members[k] end end
  local scores = #found > 0 and redis.call('ZMSCORE', KEYS[1], unpack(found)) or {}
  local j = 1
  for k = 1, #members do
    local m = members[k]
    if m and scores[j] then out[#out + 1] = m; out[#out + 1] = scores[j] else out[#out + 1] = false; out[#out + 1] = false end
    if m then j = j + 1 end
  end
end
return out
)LUA");
  return s;
}

// KEYS: board, members, board, members, ...; ARGV: row. Takes the row off each board.
const RedisRanks::Script& removeScript() {
  static const auto s = script(R"LUA(
for i = 1, #KEYS, 2 do
  local old = redis.call('HGET', KEYS[i + 1], ARGV[1])
  if old then redis.call('ZREM', KEYS[i], old) end
  redis.call('HDEL', KEYS[i + 1], ARGV[1])
end
return 0
)LUA");
  return s;
}

// Releases the lock only when this instance still holds it.
const RedisRanks::Script& unlockScript() {
  static const auto s = script(R"LUA(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)LUA");
  return s;
}

std::string memberOf(std::int64_t seq, std::int64_t rowId) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%016lld:%lld", static_cast<long long>(kMaxSeq - seq), static_cast<long long>(rowId));
  return buf;
}

// The order key a member and its score stand for.
std::optional<RankIndex::Key> keyOf(const RedisValue& member, const RedisValue& score) {
  if (member.type != RedisValue::Type::String || member.text.size() < 18) return std::nullopt;
  std::int64_t comp = std::strtoll(member.text.substr(0, 16).c_str(), nullptr, 10);
  std::int64_t row = std::strtoll(member.text.c_str() + 17, nullptr, 10);
  auto value = static_cast<std::int64_t>(std::strtod(score.text.c_str(), nullptr));
  return RankIndex::Key{-value, kMaxSeq - comp, row};
}

Error unexpected(const std::string& what) {
  serverLog("rank store: " + what);
  return Error::of(ErrorCode::InternalError, "Rank store error");
}

// Entries for member/score pairs starting at items[from], the first at `position`.
std::vector<RankEntry> entriesFrom(const std::vector<RedisValue>& items, std::size_t from, std::int64_t position) {
  std::vector<RankEntry> out;
  for (std::size_t i = from; i + 1 < items.size(); i += 2) {
    auto key = keyOf(items[i], items[i + 1]);
    if (key) out.push_back(RankEntry{key->rowId, -key->negValue, position++});
  }
  return out;
}

std::string nameOf(const RedisAddress& a) {
  return a.socketPath.empty() ? a.host + ":" + std::to_string(a.port) : a.socketPath;
}

std::size_t slotOf(std::int64_t rowId) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(rowId) * 0x9E3779B97F4A7C15ull) >> 40) % kChangedSlots;
}

}  // namespace

RedisRanks::RedisRanks(Storage& storage, RedisAddress address, RedisRanksSettings settings)
    : storage_(storage), settings_(std::move(settings)), lockToken_(randomHex(16)), primary_(std::move(address)) {
  for (const auto& r : settings_.replicas) replicas_.push_back(std::make_unique<Node>(r));
  if (!replicas_.empty()) {
    changed_ = std::make_unique<std::atomic<std::int64_t>[]>(kChangedSlots);
    for (std::size_t i = 0; i < kChangedSlots; ++i) changed_[i].store(std::numeric_limits<std::int64_t>::min() / 2);
  }
}

RedisRanks::~RedisRanks() {
  {
    std::lock_guard lock(queueMutex_);
    senderRunning_ = false;
    senderStop_ = true;
  }
  queueCv_.notify_one();
  if (sender_.joinable()) sender_.join();
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopCv_.notify_all();
  if (upkeep_.joinable()) upkeep_.join();
}

std::int64_t RedisRanks::now() const {
  if (settings_.clock) return settings_.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Result<RedisValue> RedisRanks::run(Node& node, const std::vector<std::string>& args) {
  // A connection that broke (Redis restarted) is dropped and the command tried once more on a
  // fresh one.
  for (int attempt = 0;; ++attempt) {
    std::unique_ptr<RedisConnection> conn;
    {
      std::lock_guard lock(node.mutex);
      if (!node.idle.empty()) {
        conn = std::move(node.idle.back());
        node.idle.pop_back();
      }
    }
    if (!conn) conn = std::make_unique<RedisConnection>(node.address, settings_.timeoutMs);
    auto reply = conn->command(args);
    if (conn->healthy()) {
      std::lock_guard lock(node.mutex);
      node.idle.push_back(std::move(conn));
    }
    if (reply || attempt > 0) return reply;
  }
}

Result<RedisValue> RedisRanks::eval(Node& node, const Script& s, const std::vector<std::string>& keys,
                                    const std::vector<std::string>& args, bool readOnly) {
  // The _RO forms run on a read-only replica and refuse any write.
  std::vector<std::string> cmd{readOnly ? "EVALSHA_RO" : "EVALSHA", s.sha, std::to_string(keys.size())};
  cmd.insert(cmd.end(), keys.begin(), keys.end());
  cmd.insert(cmd.end(), args.begin(), args.end());
  auto reply = run(node, cmd);
  if (reply && reply->isError() && reply->text.rfind("NOSCRIPT", 0) == 0) {
    cmd[0] = readOnly ? "EVAL_RO" : "EVAL";  // not loaded in this Redis yet: EVAL loads it
    cmd[1] = s.text;
    reply = run(node, cmd);
  }
  if (reply && reply->isError()) return unexpected(nameOf(node.address) + ": " + reply->text);
  return reply;
}

Result<RedisValue> RedisRanks::read(bool fresh, const std::function<Result<RedisValue>(Node&)>& query) {
  if (!fresh && !replicas_.empty()) {
    std::size_t first = nextReplica_.fetch_add(1, std::memory_order_relaxed);
    for (std::size_t i = 0; i < replicas_.size(); ++i) {
      Node& replica = *replicas_[(first + i) % replicas_.size()];
      if (!replica.usable.load(std::memory_order_acquire)) continue;
      auto reply = query(replica);
      if (reply && !reply->isError()) return reply;
      // It lost its primary (it refuses reads then) or went away: not used until the upkeep
      // finds it sound again.
      if (replica.usable.exchange(false))
        serverLog("rank store: replica " + nameOf(replica.address) + " failed a read; reading from the primary");
      break;
    }
  }
  flush();
  return query(primary_);
}

bool RedisRanks::changedRecently(std::int64_t rowId) const {
  return changed_ && changed_[slotOf(rowId)].load(std::memory_order_relaxed) > now() - settings_.ownWritesMs;
}

std::size_t RedisRanks::usableReplicas() const {
  std::size_t n = 0;
  for (const auto& r : replicas_) n += r->usable.load();
  return n;
}

void RedisRanks::checkReplicas() {
  if (replicas_.empty()) return;
  auto info = run({"INFO", "replication"});
  std::string replId = info && info->type == RedisValue::Type::String ? redisInfoField(info->text, "master_replid") : "";
  long long offset = replId.empty() ? -1 : std::atoll(redisInfoField(info->text, "master_repl_offset").c_str());
  // A replica behind what the primary held at the previous check lags by more than a round. With
  // no previous check of this primary (a start, or the primary restarted) there is no measure
  // yet, and a replica that has just loaded the primary's data may not be following its writes.
  const bool measured = replId == primaryReplId_;
  for (auto& replica : replicas_) {
    std::string why;
    if (replId.empty()) {
      why = "the primary cannot be asked";
    } else if (auto r = run(*replica, {"INFO", "replication"}); !r || r->type != RedisValue::Type::String) {
      why = r ? "it answers " + r->text : r.error().message;
    } else if (redisInfoField(r->text, "role") != "slave" || redisInfoField(r->text, "master_replid") != replId) {
      why = "it does not replicate this primary";
    } else if (redisInfoField(r->text, "master_link_status") != "up") {
      why = "its link to the primary is down";
    } else if (!measured) {
      why = "whether it keeps up is known from the next round";
    } else if (std::atoll(redisInfoField(r->text, "slave_repl_offset").c_str()) < primaryOffset_) {
      why = "it lags behind the primary";
    }
    bool usable = why.empty();
    if (replica->usable.exchange(usable) != usable)
      serverLog("rank store: replica " + nameOf(replica->address) + (usable ? " in use" : " not used: " + why));
  }
  primaryReplId_ = replId;
  primaryOffset_ = offset;
}

Status RedisRanks::remove(std::int64_t rowId, const std::vector<std::string>& statistics) {
  if (statistics.empty()) return okStatus();
  flush();  // a change of the player's still on its way must not put them back afterwards
  {
    std::lock_guard lock(pendingMutex_);
    std::erase_if(pending_, [rowId](const StatChange& c) { return c.rowId == rowId; });
  }
  std::vector<std::string> keys;
  for (const auto& s : statistics) {
    keys.push_back(boardKey(s));
    keys.push_back(memberKey(s));
  }
  auto r = eval(removeScript(), keys, {std::to_string(rowId)});
  return r ? okStatus() : Status(r.error());
}

Status RedisRanks::send(std::span<const StatChange> changes) {
  if (changes.empty()) return okStatus();
  std::vector<std::string> keys, args;
  keys.reserve(changes.size() * 2);
  args.reserve(changes.size() * 3);
  for (const auto& c : changes) {
    keys.push_back(boardKey(c.statistic));
    keys.push_back(memberKey(c.statistic));
    args.push_back(std::to_string(c.rowId));
    args.push_back(std::to_string(c.value));
    args.push_back(memberOf(c.seq, c.rowId));
  }
  auto r = eval(applyScript(), keys, args);
  return r ? okStatus() : Status(r.error());
}

void RedisRanks::keep(std::span<const StatChange> changes) {
  std::lock_guard lock(pendingMutex_);
  if (pending_.size() + changes.size() > kMaxPending) {
    pending_.clear();
    overflowed_ = true;
    return;
  }
  pending_.insert(pending_.end(), changes.begin(), changes.end());
}

void RedisRanks::apply(const std::vector<StatChange>& changes) {
  if (changes.empty()) return;
  if (changed_) {
    std::int64_t t = now();
    for (const auto& c : changes) changed_[slotOf(c.rowId)].store(t, std::memory_order_relaxed);
  }
  bool queued = false, wake = false;
  {
    std::lock_guard lock(queueMutex_);
    if (senderRunning_ && queue_.size() + changes.size() <= kMaxPending) {
      queue_.insert(queue_.end(), changes.begin(), changes.end());
      handedIn_ += changes.size();
      queued = true;
      wake = senderIdle_ || queue_.size() >= kSendBatch;
    }
  }
  if (wake) queueCv_.notify_one();
  if (queued) return;
  // Not started or stopped, or Redis has not kept up with a queue this long: send it here (the
  // upkeep fills Redis again once too much could not be sent).
  if (!send(changes)) keep(changes);
}

void RedisRanks::sendQueued() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    senderIdle_ = true;
    queueCv_.wait(lock, [this] { return senderStop_ || !queue_.empty(); });
    senderIdle_ = false;
    if (queue_.empty()) return;  // stopping, and everything was sent
    // A short wait gathers the changes of many requests into one call, unless a reader waits for
    // them or the call is full already.
    if (settings_.gatherUs > 0 && !hurry_ && !senderStop_ && queue_.size() < kSendBatch)
      queueCv_.wait_for(lock, std::chrono::microseconds(settings_.gatherUs),
                        [this] { return hurry_ || senderStop_ || queue_.size() >= kSendBatch; });
    hurry_ = false;
    std::vector<StatChange> batch;
    batch.swap(queue_);
    lock.unlock();
    for (std::size_t i = 0; i < batch.size(); i += kSendBatch) {
      std::span<const StatChange> part(batch.data() + i, std::min(kSendBatch, batch.size() - i));
      if (!send(part)) keep(part);
    }
    lock.lock();
    done_ += batch.size();
    sentCv_.notify_all();
  }
}

void RedisRanks::flush() {
  std::unique_lock lock(queueMutex_);
  const std::uint64_t target = handedIn_;
  if (done_ >= target) return;
  hurry_ = true;
  queueCv_.notify_one();
  // Past the time-out the read goes ahead without them, as it would after a failed send.
  sentCv_.wait_for(lock, std::chrono::milliseconds(settings_.timeoutMs), [&] { return done_ >= target; });
}

std::size_t RedisRanks::pending() {
  flush();
  std::lock_guard lock(pendingMutex_);
  return pending_.size();
}

Result<std::vector<RankEntry>> RedisRanks::top(const std::string& statistic, std::int64_t start, std::int64_t count,
                                               std::int64_t viewer) {
  const std::vector<std::string> cmd{"ZREVRANGE", boardKey(statistic), std::to_string(start),
                                     std::to_string(start + count - 1), "WITHSCORES"};
  auto r = read(changedRecently(viewer), [&](Node& node) { return run(node, cmd); });
  if (!r) return r.error();
  if (r->type != RedisValue::Type::Array) return unexpected("ZREVRANGE answered no list");
  return entriesFrom(r->items, 0, start);
}

Result<std::vector<RankEntry>> RedisRanks::around(const std::string& statistic, std::int64_t rowId,
                                                  std::int64_t count, std::int64_t viewer) {
  const std::vector<std::string> keys{boardKey(statistic), memberKey(statistic)};
  const std::string row = std::to_string(rowId);
  // The place first, then the window from the first place it gives; the window's call reads the
  // place again, and a write in between (a moved place or a grown board) means another try from
  // the place it read, so the window always follows from one moment's board.
  struct Place {
    bool ranked = false;
    std::int64_t pos = 0, start = 0;
  };
  auto placeOf = [&](const RedisValue& v, Place& p) {
    if (v.type != RedisValue::Type::Array || v.items.size() < 3) return false;
    p.ranked = v.items[0].integer != 0;
    p.pos = v.items[1].integer;
    const std::int64_t card = v.items[2].integer;
    p.start = windowStart(p.pos, p.ranked ? card : card + 1, count);
    return true;
  };
  Place place;
  bool settled = false;
  auto r = read(changedRecently(rowId) || changedRecently(viewer), [&](Node& node) -> Result<RedisValue> {
    auto first = eval(node, placeScript(), keys, {row}, true);
    if (!first) return first;
    if (!placeOf(*first, place)) return unexpected("the place script answered no list");
    for (int attempt = 1;; ++attempt) {
      auto window = eval(node, windowScript(), keys, {row, std::to_string(place.start), std::to_string(count)}, true);
      if (!window) return window;
      Place now;
      if (!placeOf(*window, now) || window->items.size() != 4 || window->items[3].type != RedisValue::Type::Array)
        return unexpected("the window script answered no list");
      // Under a stream of writes, the last try's window is answered if it holds the player.
      const bool holdsPlayer = now.pos >= place.start && now.pos < place.start + count;
      if (now.start == place.start || (attempt == kWindowTries && holdsPlayer)) {
        place.ranked = now.ranked;
        place.pos = now.pos;
        settled = true;
        return window;
      }
      if (attempt == kWindowTries) return window;  // unsettled: refused below
      place = now;
    }
  });
  if (!r) return r.error();
  if (!settled) return Error::of(ErrorCode::StorageBusy, "The leaderboard is changing fast; please try again");
  auto entries = entriesFrom(r->items[3].items, 0, place.start);
  if (!place.ranked && place.pos < place.start + count) entries.push_back(RankEntry{rowId, 0, place.pos});
  return entries;
}

Result<std::vector<std::optional<RankIndex::Key>>> RedisRanks::keysOf(const std::string& statistic,
                                                                       const std::vector<std::int64_t>& rowIds) {
  std::vector<std::string> args;
  bool fresh = false;
  for (auto id : rowIds) {
    args.push_back(std::to_string(id));
    fresh = fresh || changedRecently(id);
  }
  const std::vector<std::string> boards{boardKey(statistic), memberKey(statistic)};
  auto r = read(fresh, [&](Node& node) { return eval(node, keysScript(), boards, args, true); });
  if (!r) return r.error();
  if (r->type != RedisValue::Type::Array || r->items.size() != rowIds.size() * 2)
    return unexpected("the keys script answered a list of the wrong size");
  std::vector<std::optional<RankIndex::Key>> keys;
  for (std::size_t i = 0; i < rowIds.size(); ++i) keys.push_back(keyOf(r->items[2 * i], r->items[2 * i + 1]));
  return keys;
}

Result<bool> RedisRanks::lock() {
  auto r = run({"SET", settings_.prefix + "lock", lockToken_, "NX", "PX", std::to_string(kLockMs)});
  if (!r) return r.error();
  return r->type == RedisValue::Type::Status;  // OK; nil when another instance holds it
}

void RedisRanks::unlock() { (void)eval(unlockScript(), {settings_.prefix + "lock"}, {lockToken_}); }

std::vector<std::pair<std::string, std::size_t>> RedisRanks::sizes(const std::vector<std::string>& statistics) {
  std::vector<std::pair<std::string, std::size_t>> out;
  for (const auto& name : statistics) {
    auto r = run({"ZCARD", boardKey(name)});
    if (!r) return {};
    if (r->integer > 0) out.emplace_back(name, static_cast<std::size_t>(r->integer));
  }
  return out;
}

Status RedisRanks::fill(bool clear) {
  // The run id first: writes that land after a restart during the fill leave it unrecorded.
  RedisConnection probe(primary_.address, settings_.timeoutMs);
  if (!probe.healthy()) return Error::of(ErrorCode::ServiceUnavailable, "the rank store cannot be reached: " + probe.error());
  std::string runId = probe.runId();
  auto high = storage_.lastStatChange();
  if (!high) return high.error();
  if (clear) {
    auto defs = storage_.statisticDefs();
    if (!defs) return defs.error();
    for (const auto& d : *defs)
      if (auto r = run({"DEL", boardKey(d.name), memberKey(d.name)}); !r) return r.error();
  }
  for (std::int64_t from = 0;;) {
    auto changes = storage_.statChangesSince(from, kFillBatch);
    if (!changes) return changes.error();
    if (Status st = send(*changes); !st) return st;
    if (changes->size() < static_cast<std::size_t>(kFillBatch)) break;
    from = changes->back().seq;
  }
  if (auto r = run({"SET", settings_.prefix + "synced", std::to_string(*high)}); !r) return r.error();
  if (auto r = run({"SET", settings_.prefix + "filled", fillStamp(runId)}); !r) return r.error();
  return okStatus();
}

std::string RedisRanks::fillStamp(const std::string& runId) const { return runId + "/" + storage_.identity(); }

bool RedisRanks::filledFromElsewhere(const std::string& stamp) const {
  auto slash = stamp.find('/');
  return slash != std::string::npos && stamp.substr(slash + 1) != storage_.identity();
}

Status RedisRanks::rebuild() {
  auto held = lock();
  if (!held) return held.error();
  if (!*held) return Error::of(ErrorCode::StorageBusy, "Another instance is filling the rank store; try again later");
  Status st = fill(true);
  unlock();
  return st;
}

Status RedisRanks::start() {
  RedisConnection probe(primary_.address, settings_.timeoutMs);
  if (!probe.healthy()) return Error::of(ErrorCode::ServiceUnavailable, "the rank store cannot be reached: " + probe.error());
  auto filled = probe.command({"GET", settings_.prefix + "filled"});
  if (!filled) return filled.error();
  const std::string stamp = fillStamp(probe.runId());
  if (filled->text != stamp) {
    // The first instance on this Redis fills it; the others wait for that to finish. Boards
    // filled from another database are cleared first: they rank that database's players.
    const bool elsewhere = filledFromElsewhere(filled->text);
    if (elsewhere) serverLog(LogLevel::Warn, "the rank store holds another database's ranks: filling it again");
    for (int attempt = 0; attempt < 600; ++attempt) {
      auto held = lock();
      if (!held) return held.error();
      if (*held) {
        Status st = fill(elsewhere);
        unlock();
        if (!st) return st;
        break;
      }
      auto again = run({"GET", settings_.prefix + "filled"});
      if (again && again->text == stamp) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  {
    std::lock_guard upkeep(upkeepMutex_);
    checkReplicas();
  }
  {
    std::lock_guard lock(queueMutex_);
    sender_ = std::thread([this] { sendQueued(); });
    senderRunning_ = true;
  }
  if (settings_.upkeepMs > 0) {
    upkeep_ = std::thread([this] {
      std::unique_lock lock(stopMutex_);
      while (!stopCv_.wait_for(lock, std::chrono::milliseconds(settings_.upkeepMs), [this] { return stopping_; })) {
        lock.unlock();
        if (Status st = maintain(); !st) serverLog("rank store upkeep: " + st.error().message);
        lock.lock();
      }
    });
  }
  return okStatus();
}

Status RedisRanks::maintain() {
  flush();  // what the sender could not send is among the changes to retry
  std::lock_guard upkeep(upkeepMutex_);
  checkReplicas();
  std::vector<StatChange> retry;
  bool overflowed;
  {
    std::lock_guard lock(pendingMutex_);
    retry.swap(pending_);
    overflowed = overflowed_;
    overflowed_ = false;
  }
  if (Status st = send(retry); !st) {
    std::lock_guard lock(pendingMutex_);
    pending_.insert(pending_.begin(), retry.begin(), retry.end());
    overflowed_ = overflowed_ || overflowed;
    return st;
  }
  RedisConnection probe(primary_.address, settings_.timeoutMs);
  auto filled = probe.command({"GET", settings_.prefix + "filled"});
  if (!filled) return filled.error();
  if (overflowed || filled->text != fillStamp(probe.runId())) {
    auto held = lock();
    if (!held) return held.error();
    if (!*held) return okStatus();  // another instance is at it
    Status st = fill(filledFromElsewhere(filled->text));
    unlock();
    if (!st && overflowed) {
      std::lock_guard lock(pendingMutex_);
      overflowed_ = true;
    }
    return st;
  }
  return catchUp();
}

Status RedisRanks::catchUp() {
  auto high = storage_.lastStatChange();
  if (!high) return high.error();
  std::int64_t t = now();
  marks_.emplace_back(t, *high);
  // The newest mark old enough that every change numbered before it has committed or failed.
  std::optional<std::int64_t> settled;
  while (!marks_.empty() && marks_.front().first <= t - settings_.catchUpLagMs) {
    settled = marks_.front().second;
    marks_.pop_front();
  }
  if (!settled) return okStatus();
  auto held = lock();
  if (!held) return held.error();
  if (!*held) return okStatus();
  Status st = [&]() -> Status {
    auto synced = run({"GET", settings_.prefix + "synced"});
    if (!synced) return synced.error();
    std::int64_t from = std::strtoll(synced->text.c_str(), nullptr, 10);
    while (from < *settled) {
      auto changes = storage_.statChangesSince(from, kFillBatch);
      if (!changes) return changes.error();
      std::vector<StatChange> due;
      for (auto& c : *changes)
        if (c.seq <= *settled) due.push_back(std::move(c));
      if (Status sent = send(due); !sent) return sent;
      if (changes->size() < static_cast<std::size_t>(kFillBatch) || due.size() < changes->size()) break;
      from = due.back().seq;
    }
    auto r = run({"SET", settings_.prefix + "synced", std::to_string(std::max(from, *settled))});
    return r ? okStatus() : Status(r.error());
  }();
  unlock();
  return st;
}

}  // namespace srv
