// The backend client library: typed operations of the game-backend service over a Transport.
//
// Thread rules: call from the main thread. Each call returns at once; its success or error
// callback runs later on the main thread, when the game's frame loop drains the dispatcher,
// never inside the call. After a successful login the client keeps the session ticket and
// sends it with every later request. Callbacks may be empty; each call hears one answer.
//
// A ticket the server no longer knows (expired, or its session removed) is renewed by logging
// in again with the last login's custom id, and the request is sent once more; the callback
// sees only the outcome of that second try.
//
// Writes travel one lane, one request at a time, each with its own fate: a write that fails is
// tried again after a backoff with jitter while the writes behind it that do not depend on it
// go on. Order is kept where it matters: coins in order, a user-data key's writes in order,
// statistics in order, per account. Writes that must not be lost (coins, user data, the display
// name, statistics, events other than errors) are kept in the outbox until the server has
// answered them: when the lane's tries fail the callback hears ServiceUnavailable once and the
// write is sent again when the server answers again (also in a later run, after a login of the
// account it was made for), and its answer then goes to the delivered sink. Only an answer
// saying the change itself is invalid ends a kept write; a busy or failing server, a malformed
// success and an answer that is not the service's keep it. Currency changes carry an
// idempotency key, and a login tells which kept keys the server applied already, so its
// balance shows each change once. Reads go beside the lane.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backend/client/BackendError.h"
#include "backend/client/BackendRecords.h"
#include "backend/client/Transport.h"
#include "runtime/Dispatcher.h"
#include "server/Operations.h"

namespace backend {

template <class R>
using OnSuccess = std::function<void(const R&)>;
using OnError = std::function<void(const BackendError&)>;

class BackendClient {
 public:
  // How often and how fast the lane tries a write again.
  struct RetryPolicy {
    int userDataAttempts = 6;  // a user-data write: its first try and five retries
    int otherAttempts = 3;     // any other write
    int backoffMs = 250;       // before the second try; doubles up to maxBackoffMs, with jitter
    int maxBackoffMs = 8000;
    int probeMs = 30000;       // kept writes try again this often while the server stays silent
  };
  // A kept write answered after its caller heard ServiceUnavailable.
  struct DeliveredWrite {
    std::string op;
    std::string body;    // as sent (JSON text)
    bool accepted = false;
    std::string answer;  // the answer's "data" (accepted) or "error" object, JSON text
  };
  using DeliveredSink = std::function<void(const DeliveredWrite&)>;
  // Wall-clock milliseconds since the epoch (when a kept write was made, and how old it is).
  using WallClock = std::function<std::int64_t()>;

  // `dispatcher` must outlive the client and every request it sends. `outboxPath` is the file
  // that keeps unsent writes across runs ("" keeps them for this run only).
  BackendClient(std::unique_ptr<Transport> transport, rt::Dispatcher& dispatcher, std::string outboxPath = "");
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  void setTitleId(std::string titleId);
  std::string titleId() const;
  // True once a login succeeded (its callback may still be pending).
  bool isLoggedIn() const;
  // Writes kept for sending again (from this run or an earlier one, of every account).
  std::size_t unsentWrites() const;
  // Writes that should have been kept but found the outbox full (sent once, lost if that fails).
  std::size_t writesNotKept() const;
  // The write a finished game travels in, for reading its kept bodies and late answers back.
  static constexpr std::string_view kGameWriteOp = srv::op::kStatsUpdate;
  // The kept bodies of `op` that belong to the account logged in (or the last one), oldest first.
  std::vector<std::string> keptWrites(const std::string& op) const;
  void setRetryPolicy(const RetryPolicy& policy);
  // Runs on the main thread for each kept write answered after its caller heard the failure.
  void setDeliveredSink(DeliveredSink sink);
  void setWallClock(WallClock clock);
  // The device's network as the game sees it. Offline, a failed write is not tried again at
  // once; when the network returns, kept writes are tried again.
  void setReachable(bool reachable);

  void loginWithCustomId(const LoginWithCustomIdRequest& request, OnSuccess<LoginResult> onSuccess, OnError onError);
  void addUserVirtualCurrency(const AddUserVirtualCurrencyRequest& request,
                              OnSuccess<ModifyUserVirtualCurrencyResult> onSuccess, OnError onError);
  void subtractUserVirtualCurrency(const SubtractUserVirtualCurrencyRequest& request,
                                   OnSuccess<ModifyUserVirtualCurrencyResult> onSuccess, OnError onError);
  void updateUserData(const UpdateUserDataRequest& request, OnSuccess<UpdateUserDataResult> onSuccess, OnError onError);
  void getUserData(const GetUserDataRequest& request, OnSuccess<GetUserDataResult> onSuccess, OnError onError);
  void updateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request,
                                  OnSuccess<UpdateUserTitleDisplayNameResult> onSuccess, OnError onError);
  // Why the service would refuse `name` as a display name, for the player ("" when it would not):
  // the service's own rule, so the game never sends a name that is refused for its characters.
  static std::string displayNameProblem(std::string_view name);
  void updatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                              OnSuccess<UpdatePlayerStatisticsResult> onSuccess, OnError onError);
  void getPlayerStatistics(const GetPlayerStatisticsRequest& request, OnSuccess<GetPlayerStatisticsResult> onSuccess,
                           OnError onError);
  void getLeaderboard(const GetLeaderboardRequest& request, OnSuccess<GetLeaderboardResult> onSuccess, OnError onError);
  void getLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                  OnSuccess<GetLeaderboardResult> onSuccess, OnError onError);
  void getFriendLeaderboardAroundPlayer(const GetFriendLeaderboardAroundPlayerRequest& request,
                                        OnSuccess<GetLeaderboardResult> onSuccess, OnError onError);
  void addFriend(const AddFriendRequest& request, OnSuccess<FriendChangeResult> onSuccess, OnError onError);
  void removeFriend(const RemoveFriendRequest& request, OnSuccess<FriendChangeResult> onSuccess, OnError onError);
  void getFriendsList(const GetFriendsListRequest& request, OnSuccess<GetFriendsListResult> onSuccess, OnError onError);
  void getTitleNews(const GetTitleNewsRequest& request, OnSuccess<GetTitleNewsResult> onSuccess, OnError onError);
  void getTitleData(const GetTitleDataRequest& request, OnSuccess<GetTitleDataResult> onSuccess, OnError onError);
  void writeTitleEvent(const WriteEventRequest& request, OnSuccess<WriteEventResult> onSuccess, OnError onError);
  void writePlayerEvent(const WriteEventRequest& request, OnSuccess<WriteEventResult> onSuccess, OnError onError);
  // Verified games: a signed deal now, a batch for offline play, the day's shared deal, and a
  // player's best game to watch.
  void startGame(const StartGameRequest& request, OnSuccess<StartGameResult> onSuccess, OnError onError);
  void getGameBatch(const GetGameBatchRequest& request, OnSuccess<GetGameBatchResult> onSuccess, OnError onError);
  void getDailyGame(const GetDailyGameRequest& request, OnSuccess<GetDailyGameResult> onSuccess, OnError onError);
  void getGameReplay(const GetGameReplayRequest& request, OnSuccess<GetGameReplayResult> onSuccess, OnError onError);
  // A fresh idempotency key (128 random bits as hex), e.g. for one purchase and its retries.
  static std::string newRequestKey();
  // The shop. A purchase goes beside the write lane and is never kept for later: buying needs
  // the connection now. Its idempotency key (the caller's) makes a retry safe.
  void getShopItems(const GetShopItemsRequest& request, OnSuccess<ShopResult> onSuccess, OnError onError);
  void buyShopItem(const BuyShopItemRequest& request, OnSuccess<ShopResult> onSuccess, OnError onError);
  void getPlayStats(const GetPlayStatsRequest& request, OnSuccess<GetPlayStatsResult> onSuccess, OnError onError);
  // The account: a transfer code to bring it to another device, everything the service keeps
  // about it, and deleting it (after which the client is logged out and drops the writes it
  // kept for it).
  void getTransferCode(const GetTransferCodeRequest& request, OnSuccess<GetTransferCodeResult> onSuccess,
                       OnError onError);
  void exportAccount(const ExportAccountRequest& request, OnSuccess<ExportAccountResult> onSuccess, OnError onError);
  void deleteAccount(const DeleteAccountRequest& request, OnSuccess<DeleteAccountResult> onSuccess, OnError onError);

 private:
  struct Session;  // shared with in-flight requests, so a reply never touches a gone client
  struct Pending;

  template <class Req, class Res>
  void call(const char* op, const Req& request, OnSuccess<Res> onSuccess, OnError onError);

  std::unique_ptr<Transport> transport_;
  rt::Dispatcher& dispatcher_;
  std::shared_ptr<Session> session_;
  std::thread timer_;  // wakes the lane when a write's backoff ends
};

// Turns a transport reply that is not a success into the error callbacks receive.
BackendError errorFromReply(const TransportReply& reply, const std::string& where);

}  // namespace backend
