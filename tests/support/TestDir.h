// Scratch folders for tests: <temp>/<prefix>-<pid>-<test name>, so parallel test processes never
// share one and a failed run's leftovers say which test made them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// This test's folder path, emptied first; created when asked.
inline std::filesystem::path freshTestDir(const std::string& prefix, bool create = false) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() /
             (prefix + "-" + std::to_string(::getpid()) + "-" + (test ? test->name() : "none"));
  std::filesystem::remove_all(dir);
  if (create) std::filesystem::create_directories(dir);
  return dir;
}

// Owns such a folder: removed with its contents when the owner goes, whatever the test's outcome.
// Reads like a path where tests use one.
class TestDir {
 public:
  explicit TestDir(const std::string& prefix, bool create = true) : path_(freshTestDir(prefix, create)) {}
  ~TestDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }  // NOLINT: path-like on purpose
  std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }
  std::string string() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
