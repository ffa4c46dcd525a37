// Plain-text log lines at two levels, to standard error and to any capture sinks.
//
// Game code logs like "ResetGame 3"; lines carry no behaviour. Tests read what was logged
// through a LogCapture. Lines may come from any thread (the backend client's workers log too);
// sinks are called under one lock, in order.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void info(std::string_view text);
  static void error(std::string_view text);
  static void write(LogLevel level, std::string_view text);

  // Lines also go to standard error unless switched off (benchmarks, noisy tests).
  static void setEchoToStderr(bool echo);
};

// Records every line logged while it lives. Not copyable.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  std::vector<std::string> texts() const;
  // True when some line equals `text` exactly / contains `fragment`.
  bool has(std::string_view text) const;
  bool contains(std::string_view fragment) const;
  // Index of the first line equal to `text` at or after `from`, or -1.
  int indexOf(std::string_view text, int from = 0) const;
  void clear();

 private:
  friend class Log;
  void append(LogLevel level, std::string_view text);
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace rt
