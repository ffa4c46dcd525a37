// BackendStatistics: the player's own statistics: the list loaded at login (updated by each
// verified game the server answers), the win count read from "Score", sending a statistic and
// asking the backend for one.
//
// Gate: GetPlayerStatistic sends nothing and never calls back unless the device is connected
// and a login succeeded in this run; SubmitStatistic sends when the write can be kept (as the
// game's other progress). GetPlayerStatisticValue answers at once from the loaded list. Main
// thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "backend/BackendAnalytics.h"
#include "backend/BackendLink.h"
#include "runtime/Handle.h"

class BackendStatistics : public rt::Trackable {
 public:
  BackendStatistics(const BackendLink& link, BackendAnalytics& analytics) : link_(link), analytics_(analytics) {}

  // The login's list replaces the one held (the login sets the win count from it).
  void load(std::vector<backend::StatisticValue> statistics);
  // The server's values after a verified game: each replaces the one of its name or joins.
  void take(const std::vector<backend::StatisticValue>& statistics);
  const std::vector<backend::StatisticValue>& completePlayerStatistics() const { return statistics_; }

  int winCount() const { return winCount_; }
  void winCount(int value) { winCount_ = value; }

  void SubmitStatistic(const std::string& statisticName, int statisticValue);
  // From the statistics loaded at login; answers at once. No gate.
  void GetPlayerStatisticValue(const std::string& statisticName, const std::function<void(bool, float)>& callback);
  void GetPlayerStatistic(const std::string& statisticName, std::function<void(bool, int)> callback);

  // The device forgets the account.
  void forget();

 private:
  const BackendLink& link_;
  BackendAnalytics& analytics_;
  std::vector<backend::StatisticValue> statistics_;
  int winCount_ = 0;
};
