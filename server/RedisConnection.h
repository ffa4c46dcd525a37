// One connection to a Redis server (hiredis, blocking, with time-outs). Commands are sent as
// argument vectors, so keys and values are binary-safe and never parsed as command text. Used by
// one thread at a time (RedisRanks pools them).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/Result.h"

struct redisContext;
struct redisReply;

namespace srv {

// A parsed reply: a tree of strings, integers and arrays.
struct RedisValue {
  enum class Type { Nil, Integer, String, Array, Status, Error };
  Type type = Type::Nil;
  long long integer = 0;
  std::string text;  // String, Status and Error
  std::vector<RedisValue> items;
  bool isError() const { return type == Type::Error; }
};

struct RedisAddress {
  std::string host = "127.0.0.1";
  int port = 6379;
  int db = 0;
  std::string socketPath;  // set: a Unix socket instead of host and port
};

// Parses redis://HOST:PORT[/DB] and redis+unix://PATH (a Unix socket, cheaper than loopback TCP
// on one machine; database 0).
Result<RedisAddress> parseRedisUrl(const std::string& url);

// The value of the line "name:value" in an INFO answer ("" when absent).
std::string redisInfoField(const std::string& info, const std::string& name);

class RedisConnection {
 public:
  // Connects (and selects the database); on failure healthy() is false and error() says why.
  RedisConnection(const RedisAddress& address, int timeoutMs);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Runs one command. Fails (and the connection turns unhealthy) when the server cannot be
  // reached; a Redis error reply is a value of type Error, not a failure.
  Result<RedisValue> command(const std::vector<std::string>& args);
  bool healthy() const { return ctx_ != nullptr && error_.empty(); }
  const std::string& error() const { return error_; }
  // The server process's run identifier, read at connect: it changes when Redis restarts.
  const std::string& runId() const { return runId_; }

 private:
  redisContext* ctx_ = nullptr;
  std::string error_;
  std::string runId_;
};

}  // namespace srv
