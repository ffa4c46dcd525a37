// posix_spawn with an argv: titles and messages are data, never parsed by a shell. Children are
// reaped without waiting (a desktop bus that hangs must not stall a frame).
#include "services/notifications/DesktopPresenter.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "runtime/Log.h"

// Each notification is shown by starting a child process. The constructor resolves the command
// once, present() turns the reminder into arguments and spawns it, and the pid stays in children_
// until reap() finds that the child has finished. With no command resolved, present() logs the
// text and starts nothing.
extern char** environ;

namespace notifications {

std::string findExecutable(const std::string& command) {
  if (command.empty()) return {};
  if (command.find('/') != std::string::npos) return ::access(command.c_str(), X_OK) == 0 ? command : std::string();
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + command;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

DesktopPresenter::DesktopPresenter(std::string command) : resolved_(findExecutable(command)) {}

void DesktopPresenter::present(const Notification& n) {
  if (resolved_.empty()) {
    rt::Log::info("Notification " + n.title + ": " + n.message);
    return;
  }
  // The bare -- ends the options, so a title or message that starts with a dash is taken as text.
  std::vector<std::string> args = {resolved_, "--app-name", n.title,
                                    "--urgency", n.importance == Importance::Max ? "critical" : "normal",
                                    "--", n.title, n.message};
  // argv points into the strings of args, so args must stay unchanged until the spawn; the null
  // entry ends the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, resolved_.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    rt::Log::error("Notification could not be shown: " + std::string(std::strerror(rc)));
    return;
  }
  children_.push_back(pid);
  reap();
}

DesktopPresenter::~DesktopPresenter() { reap(); }

void DesktopPresenter::reap() {
  std::erase_if(children_, [](pid_t child) {
    int status = 0;
    // WNOHANG gives 0 while the child still runs, which keeps it listed; ECHILD means there is
    // nothing left to collect.
    pid_t r = ::waitpid(child, &status, WNOHANG);
    return r == child || (r < 0 && errno == ECHILD);
  });
}

}  // namespace notifications
