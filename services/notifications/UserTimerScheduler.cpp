// The timer's calendar event is written in UTC, so a change of the machine's time zone between
// scheduling and firing cannot move it. The service is a one-shot run of the notification
// command; Persistent=false, as a reminder that was missed while the machine was off is stale.
// Files are written to a temporary name (0600, no symlink followed) and renamed into place.
#include "services/notifications/UserTimerScheduler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/Log.h"
#include "services/notifications/DesktopPresenter.h"

extern char** environ;

namespace notifications {

namespace fs = std::filesystem;

// Both commands are looked up once, here. options_ must stay declared before notify_ and
// systemctl_ in the class, because their initializers read it.
UserTimerScheduler::UserTimerScheduler(Options options)
    : options_(std::move(options)),
      notify_(findExecutable(options_.notifyCommand)),
      systemctl_(findExecutable(options_.systemctl)) {}

UserTimerScheduler::~UserTimerScheduler() { reap(); }

fs::path UserTimerScheduler::defaultConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return fs::path(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home) / ".config";
  return {};
}

// The text 5% "x" comes out as "5%% \"x\"".
std::string UserTimerScheduler::quoteArgument(const std::string& text) {
  std::string out = "\"";
  // Unsigned, or the bytes of a non-ASCII letter could be negative, fall under 0x20 and become
  // spaces.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) out += ' ';  // a newline would end the unit's line
    else if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '%') out += "%%";  // specifiers
    else if (c == '$') out += "$$";  // environment variables
    else out += static_cast<char>(c);
  }
  // A lone ";" would separate two commands.
  if (text == ";") out = "\"; \"";
  else out += '"';
  return out;
}

std::string UserTimerScheduler::calendarTime(TimePoint at) {
  // to_time_t may round or truncate, so floor settles it first: 12:00:05.9 becomes 12:00:05.
  std::time_t t = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

fs::path UserTimerScheduler::timerFile() const {
  return options_.configHome / "systemd" / "user" / (options_.unitName + ".timer");
}
fs::path UserTimerScheduler::serviceFile() const {
  return options_.configHome / "systemd" / "user" / (options_.unitName + ".service");
}

void UserTimerScheduler::sync(const std::vector<Notification>& pending) {
  reap();
  if (options_.configHome.empty() || notify_.empty() || systemctl_.empty()) {
    if (!warned_)
      rt::Log::info("Reminders: no user timer (" +
                    std::string(options_.configHome.empty() ? "no configuration folder"
                                : notify_.empty()           ? "no " + options_.notifyCommand
                                                            : "no " + options_.systemctl) +
                    "); they show only while the game runs");
    warned_ = true;
    return;
  }
  // Only the earliest reminder goes into the timer, and of equal times the first in the list.
  // Later ones get their turn when sync() is called with a list that no longer holds it.
  const Notification* next = nullptr;
  for (const auto& n : pending)
    if (!next || n.fireTime < next->fireTime) next = &n;

  const std::string timerUnit = options_.unitName + ".timer";
  std::error_code ec;
  if (!next) {
    if (!fs::exists(timerFile(), ec) && !fs::exists(serviceFile(), ec)) return;
    // Stop and disable the timer while its file still exists; the reload after the removal then
    // makes the service manager forget both units.
    run({"disable", "--now", timerUnit});
    fs::remove(timerFile(), ec);
    fs::remove(serviceFile(), ec);
    run({"daemon-reload"});
    return;
  }

  std::ostringstream service;
  // The bare "--" ends the options, so a title starting with a dash is still taken as text.
  service << "# Written by the memory game for its reminder; it rewrites or removes this file.\n"
          << "[Unit]\nDescription=" << options_.unitName << ": show the game's reminder\n\n"
          << "[Service]\nType=oneshot\nExecStart=" << quoteArgument(notify_) << ' '
          << quoteArgument("--app-name=" + next->title) << " \"--\" " << quoteArgument(next->title) << ' '
          << quoteArgument(next->message) << '\n';
  std::ostringstream timer;
  timer << "# Written by the memory game for its reminder; it rewrites or removes this file.\n"
        << "[Unit]\nDescription=" << options_.unitName << ": the game's next reminder\n\n"
        << "[Timer]\nOnCalendar=" << calendarTime(next->fireTime) << "\nAccuracySec=1min\nPersistent=false\n"
        << "Unit=" << options_.unitName << ".service\n\n[Install]\nWantedBy=timers.target\n";

  // Reading through rdbuf() leaves the state of in alone, so good() tells whether the file opened;
  // a missing file counts as changed.
  auto unchanged = [](const fs::path& file, const std::string& content) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream was;
    was << in.rdbuf();
    return in.good() && was.str() == content;
  };
  if (unchanged(serviceFile(), service.str()) && unchanged(timerFile(), timer.str())) return;

  fs::path dir = timerFile().parent_path();
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
  }
  // The service comes first, so a timer is not written without the service it names; if either
  // write fails, the service manager is not told.
  if (!writePrivate(serviceFile(), service.str()) || !writePrivate(timerFile(), timer.str())) return;
  // The reload makes the new files known before enable, which ties the timer to later sessions,
  // and restart act on them.
  run({"daemon-reload"});
  run({"enable", timerUnit});
  run({"restart", timerUnit});  // a running timer takes its new time only from a restart
  rt::Log::info("Reminders: user timer set for " + calendarTime(next->fireTime));
}

bool UserTimerScheduler::writePrivate(const fs::path& file, const std::string& content) {
  fs::path temp = file;
  temp += ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL fails on an existing name, hence the unlink above, which clears a file left by an
  // interrupted run.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    rt::Log::error("Reminders: cannot write " + temp.string() + ": " + std::strerror(errno));
    return false;
  }
  const char* p = content.data();
  std::size_t left = content.size();
  bool ok = true;
  while (left > 0) {
    // A write may take only part: of 1000 bytes, 600 written leaves p 600 further on and 400 to
    // go. Zero counts as failure, or the loop might never end.
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // close() stands first so that it runs even after a failed write; the other way round, && would
  // skip it and leak the descriptor.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
    rt::Log::error("Reminders: cannot write " + file.string());
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

void UserTimerScheduler::run(std::vector<std::string> args) {
  args.insert(args.begin(), {systemctl_, "--user"});
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change after this loop.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (int rc = ::posix_spawn(&pid, systemctl_.c_str(), nullptr, nullptr, argv.data(), environ); rc != 0) {
    rt::Log::error("Reminders: cannot start " + systemctl_ + ": " + std::strerror(rc));
    return;
  }
  // The next command depends on this one (a reload before a restart), but a service manager that
  // hangs must not hold the game up for long: after two seconds it is left to finish alone.
  for (int i = 0; i < 400; ++i) {
    int status = 0;
    // Zero means still running; 400 polls 5 ms apart make up the two seconds. The exit status is
    // not looked at.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Kept for reap(), or the finished process would stay behind as a zombie.
  children_.push_back(pid);
}

void UserTimerScheduler::reap() {
  std::erase_if(children_, [](pid_t child) {
    int status = 0;
    pid_t r = ::waitpid(child, &status, WNOHANG);
    // ECHILD means there is nothing left to collect, so the entry goes; a result of 0 keeps it for
    // the next call.
    return r == child || (r < 0 && errno == ECHILD);
  });
}

}  // namespace notifications
