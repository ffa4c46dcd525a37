/*
 * Opens a blocking hiredis connection, sends commands and copies each reply into a RedisValue
 * tree. A non-empty error_ is what marks the connection as unusable: command() sets it on a
 * transport failure and refuses to run from then on, so the owner has to open a new connection.
 * Two parsers for server URLs and INFO text stand beside it.
 */
#include "server/RedisConnection.h"

#include <hiredis/hiredis.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace srv {
namespace {

// A write to a server that went away (at once on a Unix socket) raises SIGPIPE, which would end
// the process. memory-backend ignores SIGPIPE; any other process holds it off for this thread
// during the command and drops the one the write raised.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    // With the signal ignored there is nothing to hold off; held_ stays false and the destructor
    // does nothing.
    if (now.sa_handler == SIG_IGN) return;
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was already waiting is not ours, so the destructor must leave it in place.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    held_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
  }
  ~SigpipeHeld() {
    if (!held_) return;
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      timespec zero{0, 0};
      // Takes the waiting signal without blocking. This has to happen before the old mask returns,
      // or unblocking would deliver it.
      sigtimedwait(&pipe_, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_{}, old_{};
  bool held_ = false, wasPending_ = false;
};

// Copies everything, nested arrays included, so the reply can be freed straight after. Text is
// taken by length, which keeps embedded NUL bytes.
RedisValue convert(const redisReply* r) {
  RedisValue v;
  switch (r->type) {
    case REDIS_REPLY_INTEGER: v.type = RedisValue::Type::Integer, v.integer = r->integer; break;
    case REDIS_REPLY_STRING: v.type = RedisValue::Type::String, v.text.assign(r->str, r->len); break;
    case REDIS_REPLY_STATUS: v.type = RedisValue::Type::Status, v.text.assign(r->str, r->len); break;
    case REDIS_REPLY_ERROR: v.type = RedisValue::Type::Error, v.text.assign(r->str, r->len); break;
    case REDIS_REPLY_ARRAY:
      v.type = RedisValue::Type::Array;
      v.items.reserve(r->elements);
      for (std::size_t i = 0; i < r->elements; ++i) v.items.push_back(convert(r->element[i]));
      break;
    default: break;  // nil
  }
  return v;
}

}  // namespace

Result<RedisAddress> parseRedisUrl(const std::string& url) {
  const std::string scheme = "redis://", unixScheme = "redis+unix://";
  auto bad = [&] {
    return Error::of(ErrorCode::InvalidParams, "the rank store must be redis://HOST:PORT[/DB] or redis+unix://PATH");
  };
  if (url.rfind(unixScheme, 0) == 0) {
    RedisAddress a;
    a.socketPath = url.substr(unixScheme.size());
    if (a.socketPath.empty()) return bad();
    return a;
  }
  if (url.rfind(scheme, 0) != 0) return bad();
  std::string rest = url.substr(scheme.size());
  RedisAddress a;
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    std::string db = rest.substr(slash + 1);
    char* end = nullptr;
    a.db = static_cast<int>(std::strtol(db.c_str(), &end, 10));
    // strtol returns 0 for empty text and stops at the first odd character, so both are checked:
    // "/" and "/2x" are refused.
    if (db.empty() || *end != '\0' || a.db < 0 || a.db > 1000) return bad();
    rest.resize(slash);
  }
  if (auto colon = rest.rfind(':'); colon != std::string::npos) {
    std::string port = rest.substr(colon + 1);
    char* end = nullptr;
    a.port = static_cast<int>(std::strtol(port.c_str(), &end, 10));
    if (port.empty() || *end != '\0' || a.port <= 0 || a.port > 65535) return bad();
    rest.resize(colon);
  }
  if (rest.empty()) return bad();
  a.host = rest;
  return a;
}

std::string redisInfoField(const std::string& info, const std::string& name) {
  for (std::size_t pos = 0; pos < info.size();) {
    // The last line may have no line end; find_first_of then gives npos, which min() cuts to the
    // text's length.
    std::size_t end = std::min(info.find_first_of("\r\n", pos), info.size());
    // The colon must follow directly, so that a longer field starting with the same name does not
    // match.
    if (info.compare(pos, name.size(), name) == 0 && pos + name.size() < end && info[pos + name.size()] == ':')
      return info.substr(pos + name.size() + 1, end - pos - name.size() - 1);
    pos = end + 1;
  }
  return "";
}

RedisConnection::RedisConnection(const RedisAddress& address, int timeoutMs) {
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500,000.
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ctx_ = address.socketPath.empty() ? redisConnectWithTimeout(address.host.c_str(), address.port, tv)
                                    : redisConnectUnixWithTimeout(address.socketPath.c_str(), tv);
  if (!ctx_ || ctx_->err) {
    error_ = ctx_ ? ctx_->errstr : "cannot allocate a Redis connection";
    // healthy() looks for an empty error_, so a failure always needs some text.
    if (error_.empty()) error_ = "cannot connect to Redis";
    return;
  }
  // The time-out given at connect covers connecting only; this one limits each command's reads and
  // writes.
  redisSetTimeout(ctx_, tv);
  if (address.db != 0) {
    auto r = command({"SELECT", std::to_string(address.db)});
    // A refused SELECT makes the connection unhealthy, since its commands would otherwise run in
    // database 0.
    if (r && r->isError()) error_ = r->text;
    if (!healthy()) return;
  }
  // An answer without the field leaves runId_ empty and the connection usable.
  if (auto info = command({"INFO", "server"})) runId_ = redisInfoField(info->text, "run_id");
}

RedisConnection::~RedisConnection() {
  if (ctx_) redisFree(ctx_);
}

Result<RedisValue> RedisConnection::command(const std::vector<std::string>& args) {
  if (!healthy()) return Error::of(ErrorCode::ServiceUnavailable, "the rank store cannot be reached: " + error_);
  std::vector<const char*> argv;
  std::vector<std::size_t> lens;
  argv.reserve(args.size());
  lens.reserve(args.size());
  for (const auto& a : args) argv.push_back(a.data()), lens.push_back(a.size());
  // Must live across the call below, which writes the command and waits for its reply.
  SigpipeHeld held;
  auto* reply = static_cast<redisReply*>(redisCommandArgv(ctx_, static_cast<int>(args.size()), argv.data(), lens.data()));
  // No reply means a transport failure, after which a hiredis context cannot be used again;
  // setting error_ makes that last.
  if (!reply) {
    error_ = ctx_->errstr[0] ? ctx_->errstr : "connection lost";
    return Error::of(ErrorCode::ServiceUnavailable, "the rank store cannot be reached: " + error_);
  }
  RedisValue v = convert(reply);
  freeReplyObject(reply);
  return v;
}

}  // namespace srv
