// The server's log: one line per call on standard error, under a lock, each with a UTC time stamp
// and a level, as text ("2026-01-02T03:04:05.678Z INFO message key=value") or as one JSON object
// per line. Never pass tickets, custom identifiers or connection strings here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace srv {

enum class LogLevel { Info, Warn, Error };
enum class LogFormat { Text, Json };

using LogField = std::pair<std::string_view, std::string>;

void serverLog(LogLevel level, std::string_view message, std::initializer_list<LogField> fields = {});
// An informational line.
void serverLog(std::string_view message);
// Off in tests and benchmarks that would otherwise flood the output, and with --quiet.
void setServerLogEnabled(bool enabled);
void setServerLogFormat(LogFormat format);

// One line as serverLog() writes it (without the newline), at `epochMs`.
std::string formatLogLine(LogFormat format, std::int64_t epochMs, LogLevel level, std::string_view message,
                          std::initializer_list<LogField> fields);

}  // namespace srv
