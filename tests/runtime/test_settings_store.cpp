/*
 * Checks a key-value settings store kept in an SQLite file, mostly by writing with one store and
 * reading with another opened on the same path. Changes are visible at once in the store that made
 * them but reach the file only through save(), which the frame loop also calls. The failure tests
 * spoil the file, its folder or its permissions, then check the status, the data left on disk and
 * that one error line is logged. Each test works in its own folder, which has to be writable again
 * before it can be removed.
 */
#include "runtime/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "RuntimeTestSupport.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// Reads raw bytes, so two reads can be compared exactly. A path that cannot be opened gives an
// empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts only errors, so lines of other levels in the capture do not disturb the expected numbers.
int errorLines(const LogCapture& log) {
  int n = 0;
  for (const auto& line : log.lines()) n += line.level == LogLevel::Error;
  return n;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::freshTestDir("settings");
    fs::create_directories(dir_);
    // Errors are provoked on purpose here; TearDown turns the echo back on for the tests that
    // follow.
    Log::setEchoToStderr(false);
  }
  void TearDown() override {
    Log::setEchoToStderr(true);
    // The read-only test takes write permission off the folder, and without it the files inside
    // could not be deleted.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  std::string dbPath() const { return SettingsStore::defaultPath(dir_.string()); }

  fs::path dir_;
};

// The first store goes out of scope with a delete and a new "coins" value pending. Its destructor
// must not save them, so the reopened store finds 1000 and the key "gone".
TEST_F(SettingsStoreTest, SavedValuesSurviveAReopenUnsavedOnesDoNot) {
  {
    SettingsStore store(dbPath());
    ASSERT_TRUE(store.persistent());
    store.setInt("coins", 1000);
    store.setFloat("volume", 0.75f);
    store.setString("playerName", "Zoë");
    store.setString("gone", "x");
    EXPECT_EQ(store.save(), SettingsStatus::Ok);
    store.deleteKey("gone");
    store.setInt("coins", 5);  // never saved
    EXPECT_EQ(store.getInt("coins"), 5);  // reads see pending changes
    EXPECT_FALSE(store.hasKey("gone"));
  }
  SettingsStore reopened(dbPath());
  EXPECT_EQ(reopened.getInt("coins"), 1000);
  EXPECT_FLOAT_EQ(reopened.getFloat("volume"), 0.75f);
  EXPECT_EQ(reopened.getString("playerName"), "Zoë");
  EXPECT_TRUE(reopened.hasKey("gone"));
}

// Types are not converted, not even between numbers: the int 7 read as a float gives the caller's
// -1, and the float 1.5 read as an int gives -3.
TEST_F(SettingsStoreTest, MissingKeysAndWrongTypesReadAsTheDefault) {
  SettingsStore store(dbPath());
  store.setInt("n", 7);
  store.setString("s", "text");
  store.setFloat("f", 1.5f);
  ASSERT_EQ(store.save(), SettingsStatus::Ok);
  SettingsStore reopened(dbPath());
  EXPECT_EQ(reopened.getInt("absent", 42), 42);
  EXPECT_EQ(reopened.getString("n", "dflt"), "dflt");
  EXPECT_FLOAT_EQ(reopened.getFloat("n", -1.0f), -1.0f);
  EXPECT_EQ(reopened.getInt("s", -2), -2);
  EXPECT_EQ(reopened.getInt("f", -3), -3);
  EXPECT_EQ(reopened.getInt("n"), 7);
}

TEST_F(SettingsStoreTest, DeleteAllIsPendingUntilSaveAndCommitsWithWhatFollows) {
  {
    SettingsStore store(dbPath());
    store.setString("playerName", "Old");
    store.setInt("keep", 1);
    ASSERT_EQ(store.save(), SettingsStatus::Ok);
  }
  {
    SettingsStore store(dbPath());
    store.deleteAll();
    EXPECT_FALSE(store.hasKey("playerName"));
    // Set after deleteAll(), so it belongs to the same pending batch and must vanish with it.
    store.setInt("1", 1);
    // Dropped without save: the file still has the old state.
  }
  {
    SettingsStore store(dbPath());
    EXPECT_EQ(store.getString("playerName"), "Old");
    EXPECT_FALSE(store.hasKey("1"));
    store.deleteAll();
    store.setInt("1", 1);
    store.setInt("coins", 1000);
    // One save commits the wipe and both later values. The order matters: keys set after
    // deleteAll() survive it, while "keep", saved earlier, is gone.
    ASSERT_EQ(store.save(), SettingsStatus::Ok);
    EXPECT_FALSE(store.hasPendingChanges());
  }
  SettingsStore store(dbPath());
  EXPECT_FALSE(store.hasKey("playerName"));
  EXPECT_FALSE(store.hasKey("keep"));
  EXPECT_EQ(store.getInt("1"), 1);
  EXPECT_EQ(store.getInt("coins"), 1000);
}

TEST_F(SettingsStoreTest, KeysWithQuotesAreStoredAsTheyAre) {
  // Pasted into an SQL statement as text, the quote would end the literal and the rest would run
  // as SQL. The key and value come back intact only if they are handled as data.
  const std::string key = "it's'); DROP TABLE settings; --";
  {
    SettingsStore store(dbPath());
    store.setString(key, "v'\"");
    ASSERT_EQ(store.save(), SettingsStatus::Ok);
  }
  SettingsStore store(dbPath());
  EXPECT_EQ(store.getString(key), "v'\"");
}

// A file that cannot be used is kept under a ".corrupt.<time>" name and a fresh store takes its
// place, which saves again: the next run finds what this one saved.
TEST_F(SettingsStoreTest, AnUnusableFileIsMovedAsideAndAFreshStoreSaves) {
  const std::string garbage(4096, '\x5a');
  struct Case {
    const char* name;
    // Leaves something unusable at the path before the store under test opens it.
    std::function<void(const std::string& path)> spoil;
  } cases[] = {
      {"garbage", [&](const std::string& path) { std::ofstream(path, std::ios::binary) << garbage; }},
      {"truncated",
       [](const std::string& path) {
         {
           // The inner scope closes this store before the file is cut, so the cut is made on a
           // finished file.
           SettingsStore store(path);
           // 400 values of 100 characters make at least 40,000 bytes, enough that halving the file
           // loses real content and not just its tail.
           for (int i = 0; i < 400; ++i) store.setString("key" + std::to_string(i), std::string(100, 'x'));
           ASSERT_EQ(store.save(), SettingsStatus::Ok);
         }
         fs::resize_file(path, fs::file_size(path) / 2);
       }},
      {"directory", [](const std::string& path) { fs::create_directories(fs::path(path) / "inside"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with an empty folder, so the file moved aside by the case before is not
    // counted again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.spoil(dbPath());
    // The directory case has no bytes to compare, so the content check below is limited to regular
    // files.
    const bool wasFile = fs::is_regular_file(dbPath());
    const std::string before = wasFile ? readFile(dbPath()) : std::string();
    LogCapture log;
    {
      SettingsStore store(dbPath());
      EXPECT_TRUE(store.persistent());
      // "key1" was saved in the truncated case; nothing is salvaged from the old file into the
      // fresh store.
      EXPECT_FALSE(store.hasKey("key1"));
      store.setInt("coins", 9);
      EXPECT_EQ(store.save(), SettingsStatus::Ok);
    }
    EXPECT_EQ(errorLines(log), 1);
    EXPECT_TRUE(log.contains(dbPath()));
    EXPECT_TRUE(log.contains(".corrupt."));
    // The unnamed store reads what the closed one saved, which shows that the replacement really
    // is on disk.
    EXPECT_EQ(SettingsStore(dbPath()).getInt("coins"), 9);
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("settings.db.corrupt.", 0) == 0) aside.push_back(e.path());
    // Exactly one, so the later opening at the same path found a usable file and moved nothing
    // more.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::is_regular_file(aside[0]), wasFile);
    if (wasFile) {
      EXPECT_EQ(readFile(aside[0]), before) << "kept as it was";
    }
  }
}

TEST_F(SettingsStoreTest, UnopenablePathGivesOneErrorAndMemoryValues) {
  const fs::path blocked = dir_ / "file";
  std::ofstream(blocked) << "x";  // a file where the store's folder should be
  LogCapture log;
  // The path runs through a regular file, so neither the folder nor the database can be created
  // there.
  SettingsStore store(SettingsStore::defaultPath(blocked.string()));
  EXPECT_FALSE(store.persistent());
  store.setString("a", "b");
  EXPECT_EQ(store.getString("a"), "b");
  EXPECT_EQ(store.save(), SettingsStatus::InMemoryOnly);
  // Opening and the save that cannot reach a file share one error line.
  EXPECT_EQ(errorLines(log), 1);
}

// The frame loop commits what a frame changed at its end: a kill after it loses nothing.
TEST_F(SettingsStoreTest, EachFrameSavesItsChanges) {
  Runtime runtime;
  runtime.setSettings(std::make_unique<SettingsStore>(dbPath()));
  runtime.settings().setString("playerName", "Anna");
  // A second store on the same path sees only what has been committed, so the value is not there
  // until the step ends.
  EXPECT_FALSE(SettingsStore(dbPath()).hasKey("playerName"));
  runtime.step(FrameLoop::kFrame);
  EXPECT_FALSE(runtime.settings().hasPendingChanges());
  EXPECT_EQ(SettingsStore(dbPath()).getString("playerName"), "Anna");
}

TEST_F(SettingsStoreTest, FailedSaveKeepsTheOldDataAndRetriesLater) {
  {
    SettingsStore store(dbPath());
    store.setInt("coins", 1000);
    ASSERT_EQ(store.save(), SettingsStatus::Ok);
  }
  // Captured after the setup store is done, so the count covers only the failing saves.
  LogCapture log;
  SettingsStore store(dbPath());
  ASSERT_TRUE(store.persistent());
  // The rollback journal cannot be created while a directory holds its name (works as root too).
  const fs::path journal = dbPath() + "-journal";
  // SQLite writes its rollback journal beside the database before changing it, so blocking that
  // name fails the save while the database stays readable.
  fs::create_directories(journal);
  store.deleteAll();
  store.setInt("coins", 1);
  EXPECT_EQ(store.save(), SettingsStatus::WriteFailed);
  EXPECT_EQ(store.save(), SettingsStatus::WriteFailed);
  // Two failed saves, one line: repeating the same failure does not fill the log.
  EXPECT_EQ(errorLines(log), 1);
  EXPECT_EQ(store.getInt("coins"), 1);

  fs::remove(journal);
  EXPECT_EQ(SettingsStore(dbPath()).getInt("coins"), 1000);  // nothing half-written
  // The pending wipe and the new value were kept through both failures, so the same store commits
  // them once the journal can be created.
  EXPECT_EQ(store.save(), SettingsStatus::Ok);
  EXPECT_EQ(SettingsStore(dbPath()).getInt("coins"), 1);
}

// The checks on a read-only file, as whoever runs them; returns what went wrong, empty when nothing.
std::string readOnlyFileChecks(const std::string& path) {
  // Problems are collected as text because this may run in a forked child, where a failed EXPECT
  // would not be counted by the parent's test run.
  std::string failures;
  const std::string before = readFile(path);
  LogCapture log;
  SettingsStore store(path);
  if (store.persistent()) failures += "a read-only file was opened for writing; ";
  if (store.getString("playerName") != "Saved") failures += "the saved value was not read; ";
  store.setString("playerName", "New");
  // The status is ignored; what matters is that the attempt adds no second error line and leaves
  // the bytes alone.
  store.save();
  if (errorLines(log) != 1) failures += "expected one error line, got " + std::to_string(errorLines(log)) + "; ";
  if (readFile(path) != before) failures += "the file changed; ";
  return failures;
}

TEST_F(SettingsStoreTest, ReadOnlyFileIsReadButNeverWritten) {
  {
    SettingsStore store(dbPath());
    store.setString("playerName", "Saved");
    ASSERT_EQ(store.save(), SettingsStatus::Ok);
  }
  // Permission bits do not hold root back, so only an ordinary user can run the checks directly.
  if (::geteuid() != 0) {
    fs::permissions(dbPath(), fs::perms::owner_read | fs::perms::group_read);
    // The folder loses write permission too, so that no journal or replacement file can be created
    // beside the database.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_NE(::access(dbPath().c_str(), W_OK), 0);
    EXPECT_EQ(readOnlyFileChecks(dbPath()), "");
    return;
  }
  // Root may write anything, so the checks run in a child that has given up root for "nobody":
  // readable by it, writable by nobody.
  fs::permissions(dbPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Others need the execute bit to reach the file through the folder, and get no write bit.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  // Carries the child's findings back, since memory is no longer shared after the fork.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    std::string failures;
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) failures = "could not give up root";
    else if (::access(dbPath().c_str(), W_OK) == 0) failures = "the file is still writable";
    else failures = readOnlyFileChecks(dbPath());
    // The child then leaves by _exit, so it neither goes on with the rest of the test run nor runs
    // the exit handlers it inherited.
    [[maybe_unused]] auto written = ::write(report[1], failures.data(), failures.size());
    ::_exit(failures.empty() ? 0 : 1);
  }
  ::close(report[1]);
  std::string failures;
  char buf[256];
  // Reads until every write end is closed, which is why the parent closes its own copy first;
  // otherwise this loop would not end. Reading before waitpid also keeps a long report from
  // blocking the child on a full pipe.
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) failures.append(buf, static_cast<size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(failures, "");
  // A child that crashed would send no text and look like success, so its exit status is checked
  // as well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Without a path, memory is what the caller asked for: save() returns the same status as for a
// blocked path, but no error is logged.
TEST(SettingsStoreMemory, InMemoryStoreNeedsNoFile) {
  LogCapture log;
  SettingsStore store;
  store.setInt("x", 1);
  EXPECT_EQ(store.getInt("x"), 1);
  EXPECT_EQ(store.save(), SettingsStatus::InMemoryOnly);
  EXPECT_EQ(errorLines(log), 0);
}

}  // namespace
}  // namespace rt
