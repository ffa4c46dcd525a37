// Where a service test parameterised by storage kind ("postgres", else SQLite) keeps its data:
// a fresh database of the test PostgreSQL server, or a SQLite file in a fresh temporary folder
// that goes with this object.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/server/support/TestPostgres.h"

namespace testsupport {

class TestStorage {
 public:
  TestStorage(const std::string& kind, const std::string& prefix) {
    if (kind == "postgres") {
      if (auto* pg = TestPostgres::get()) url_ = "postgres:" + pg->newDatabase();
    } else {
      dir_ = makeTempDir(prefix);
      url_ = "sqlite:" + dir_ + "/backend.sqlite";
    }
  }
  ~TestStorage() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  TestStorage(const TestStorage&) = delete;
  TestStorage& operator=(const TestStorage&) = delete;

  // False when PostgreSQL was asked for and cannot be had (TestPostgres says why).
  bool available() const { return !url_.empty(); }
  const std::string& url() const { return url_; }

 private:
  std::string url_, dir_;
};

}  // namespace testsupport
