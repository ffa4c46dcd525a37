// Transport that runs the service itself in-process on a SQLite file in the data directory,
// on one worker thread: the same code and protocol as a memory-backend server, no network.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/client/Transport.h"
#include "backend/client/WorkQueue.h"
#include "server/Api.h"
#include "server/SqliteStorage.h"
#include "server/TitleConfig.h"

namespace backend {

class EmbeddedTransport final : public Transport {
 public:
  struct Options {
    std::string dataDir;                      // REQUIRES: exists
    std::string fileName = "backend.sqlite";
    srv::ServiceSettings settings;
    // Configured when the file does not define them yet; by default the game's own (the server's
    // built-in configuration).
    std::vector<srv::CurrencyDef> currencies = srv::builtInTitleConfig().currencies;
    std::vector<srv::StatisticDef> statistics = srv::builtInTitleConfig().statistics;
    std::map<std::string, std::string> titleData;
  };
  explicit EmbeddedTransport(Options options);
  ~EmbeddedTransport() override;

  // Whether the storage opened; when not, every request answers ServiceUnavailable.
  const srv::Status& status() const { return status_; }
  void send(TransportRequest request, Done done) override;
  std::string describe() const override { return "embedded:" + path_; }

 private:
  std::string path_;
  srv::Status status_ = srv::okStatus();
  std::unique_ptr<srv::SqliteStorage> storage_;
  std::unique_ptr<srv::Api> api_;
  std::unique_ptr<WorkQueue> queue_;  // last: its worker uses api_
};

}  // namespace backend
