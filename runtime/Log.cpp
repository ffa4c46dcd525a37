/*
 * Formats log lines to standard error and hands them to the registered LogCapture objects. A
 * capture adds its own address on construction and removes it on destruction, under the same mutex
 * that write() holds, so none can vanish halfway through a delivery. Each capture guards its lines
 * with a second mutex, taken after the shared one when a line arrives; readers take only the
 * second.
 */
#include "runtime/Log.h"

#include <algorithm>
#include <cstdio>

namespace rt {
namespace {

struct LogState {
  std::mutex mutex;
  bool echo = true;
  std::vector<LogCapture*> captures;
};

LogState& state() {
  static LogState s;  // process-wide sink list; the log is the one shared output
  return s;
}

}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.echo) {
    // The length goes in as the precision because a string_view need not end in a null byte.
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "ERROR " : "",
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  }
  for (auto* c : s.captures) c->append(level, text);
}

void Log::setEchoToStderr(bool echo) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.echo = echo;
}

LogCapture::LogCapture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::append(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

// Takes no lock of its own: indexOf() locks mutex_, which is not recursive.
bool LogCapture::has(std::string_view text) const { return indexOf(text) >= 0; }

bool LogCapture::contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::indexOf(std::string_view text, int from) const {
  std::lock_guard lock(mutex_);
  // A negative `from` starts at 0; one past the end skips the loop and gives -1.
  for (int i = std::max(from, 0); i < static_cast<int>(lines_.size()); ++i)
    if (lines_[i].text == text) return i;
  return -1;
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace rt
