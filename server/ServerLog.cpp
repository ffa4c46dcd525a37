/*
 * Turns a level, a message and key/value fields into one line and writes it to standard error.
 * serverLog() reads the atomic settings and the clock, has formatLogLine() build the line outside
 * the lock, and holds g_mutex just for the write. formatLogLine() takes the time and format as
 * arguments, so the same input gives the same line.
 */
#include "server/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <nlohmann/json.hpp>

namespace srv {
namespace {
std::atomic<bool> g_enabled{true};
std::atomic<LogFormat> g_format{LogFormat::Text};
std::mutex g_mutex;

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

// Splits the milliseconds into whole seconds and a remainder: 1500 gives 1970-01-01T00:00:01.500Z.
// gmtime_r fills a local tm, so threads do not share a static buffer.
std::string timestamp(std::int64_t epochMs) {
  std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(epochMs % 1000));
  return buf;
}

// Text values with spaces, quotes or control characters are quoted so a line stays one record.
std::string textValue(const std::string& value) {
  // An empty value is not plain either, so it is written as "" after the equals sign.
  bool plain = !value.empty();
  for (unsigned char c : value)
    if (c <= ' ' || c == '"' || c == '=' || c == 0x7F) plain = false;
  if (plain) return value;
  // Invalid UTF-8 is replaced here; the default handler would throw.
  return nlohmann::json(value).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string formatLogLine(LogFormat format, std::int64_t epochMs, LogLevel level, std::string_view message,
                          std::initializer_list<LogField> fields) {
  if (format == LogFormat::Json) {
    nlohmann::ordered_json j{{"time", timestamp(epochMs)}, {"level", levelName(level)}, {"msg", std::string(message)}};
    // A field whose key is time, level or msg overwrites that entry.
    for (const auto& [key, value] : fields) j[std::string(key)] = value;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  std::string line = timestamp(epochMs) + " " + levelName(level) + " ";
  // Line breaks become spaces, so a message cannot start a second record.
  for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
  for (const auto& [key, value] : fields) {
    line += ' ';
    line += key;
    line += '=';
    line += textValue(value);
  }
  return line;
}

void serverLog(LogLevel level, std::string_view message, std::initializer_list<LogField> fields) {
  if (!g_enabled.load(std::memory_order_relaxed)) return;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::string line = formatLogLine(g_format.load(std::memory_order_relaxed), ms.count(), level, message, fields);
  // Added before the write, so one fwrite carries the whole record.
  line += '\n';
  std::lock_guard lock(g_mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void serverLog(std::string_view message) { serverLog(LogLevel::Info, message); }

void setServerLogEnabled(bool enabled) { g_enabled.store(enabled); }
void setServerLogFormat(LogFormat format) { g_format.store(format); }

}  // namespace srv
