// A player's own records: currency (coins are added only as an achievement's reward, checked
// and paid once), user data, the display name and statistics (a game's are written through the
// game handlers, which replay it). Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/ApiCall.h"
#include "server/GameHandlers.h"
#include "server/ServiceContext.h"

namespace srv {

class PlayerHandlers {
 public:
  // Both must outlive this.
  PlayerHandlers(ServiceContext& context, GameHandlers& games) : ctx_(context), games_(games) {}

  Result<Json> addCurrency(ApiCall& call);
  Result<Json> subtractCurrency(ApiCall& call);
  Result<Json> updateUserData(ApiCall& call);
  Result<Json> getUserData(ApiCall& call);
  Result<Json> updateDisplayName(ApiCall& call);
  Result<Json> updateStatistics(ApiCall& call);
  Result<Json> getStatistics(ApiCall& call);

  // The user-data key XP is read under; only the server writes it.
  static constexpr const char* kXpKey = "playerXP";
  static Json userDataJson(const std::map<std::string, UserDataRow>& rows);
  static Json statisticsJson(const std::vector<StatisticRow>& rows);

 private:
  Result<Json> changeCurrency(ApiCall& call, bool add);
  // currency/add: an achievement's reward named by "reason", checked and paid once.
  Result<Json> payReward(ApiCall& call, const CurrencyDef& def, std::int64_t amount, const std::string& key);

  ServiceContext& ctx_;
  GameHandlers& games_;
};

}  // namespace srv
