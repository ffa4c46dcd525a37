// Wire form of the client's records: requests to JSON bodies, "data" members to results.
// Internal to the client library. Decoding tolerates missing members (they keep defaults).
#pragma once

#include <nlohmann/json.hpp>

#include "backend/client/BackendRecords.h"

namespace backend::wire {

using Json = nlohmann::json;

// Converts between the client's typed records and JSON through two overload sets, so the record's
// C++ type alone picks the conversion. An encode call builds a new Json value from a request it
// only reads; a decode call writes into a result the caller owns. Several requests can share one
// result type: adding and removing a friend are separate requests, but there is a single
// friend-change result. A new operation therefore needs its own encode overload, and a decode
// overload only if its result type is new.
Json encode(const LoginWithCustomIdRequest& r);
Json encode(const AddUserVirtualCurrencyRequest& r);
Json encode(const SubtractUserVirtualCurrencyRequest& r);
Json encode(const UpdateUserDataRequest& r);
Json encode(const GetUserDataRequest& r);
Json encode(const UpdateUserTitleDisplayNameRequest& r);
Json encode(const UpdatePlayerStatisticsRequest& r);
Json encode(const GetPlayerStatisticsRequest& r);
Json encode(const GetLeaderboardRequest& r);
Json encode(const GetLeaderboardAroundPlayerRequest& r);
Json encode(const GetFriendLeaderboardAroundPlayerRequest& r);
Json encode(const AddFriendRequest& r);
Json encode(const RemoveFriendRequest& r);
Json encode(const GetFriendsListRequest& r);
Json encode(const GetTitleNewsRequest& r);
Json encode(const GetTitleDataRequest& r);
Json encode(const WriteEventRequest& r);
Json encode(const StartGameRequest& r);
Json encode(const GetGameBatchRequest& r);
Json encode(const GetDailyGameRequest& r);
Json encode(const GetGameReplayRequest& r);
Json encode(const GetShopItemsRequest& r);
Json encode(const BuyShopItemRequest& r);
Json encode(const GetPlayStatsRequest& r);
Json encode(const GetTransferCodeRequest& r);
Json encode(const ExportAccountRequest& r);
Json encode(const DeleteAccountRequest& r);

// Pass a newly constructed result. A member missing from j leaves the one in r as it was, which is
// the default only if r has not been filled before.
void decode(const Json& j, LoginResult& r);
void decode(const Json& j, ModifyUserVirtualCurrencyResult& r);
void decode(const Json& j, UpdateUserDataResult& r);
void decode(const Json& j, GetUserDataResult& r);
void decode(const Json& j, UpdateUserTitleDisplayNameResult& r);
void decode(const Json& j, UpdatePlayerStatisticsResult& r);
void decode(const Json& j, GetPlayerStatisticsResult& r);
void decode(const Json& j, GetLeaderboardResult& r);
void decode(const Json& j, FriendChangeResult& r);
void decode(const Json& j, GetFriendsListResult& r);
void decode(const Json& j, GetTitleNewsResult& r);
void decode(const Json& j, GetTitleDataResult& r);
void decode(const Json& j, WriteEventResult& r);
void decode(const Json& j, StartGameResult& r);
void decode(const Json& j, GetGameBatchResult& r);
void decode(const Json& j, GetDailyGameResult& r);
void decode(const Json& j, GetGameReplayResult& r);
void decode(const Json& j, ShopResult& r);
void decode(const Json& j, GetPlayStatsResult& r);
void decode(const Json& j, GetTransferCodeResult& r);
void decode(const Json& j, ExportAccountResult& r);
void decode(const Json& j, DeleteAccountResult& r);
// These two return their record, and C++ cannot overload on return type alone, so each needs its
// own name.
GameDealRecord decodeDeal(const Json& j);
GameResultRecord decodeGameResult(const Json& j);

}  // namespace backend::wire
