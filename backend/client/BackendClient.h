// The backend client library: typed operations of the game-backend service over a Transport.
//
// Thread rules: call from the main thread. Each call returns at once; its success or error
// callback runs later on the main thread, when the game's frame loop drains the dispatcher,
// never inside the call. After a successful login the client keeps the session ticket and
// sends it with every later request. Callbacks may be empty.
//
// A ticket the server no longer knows (expired, or its session removed) is renewed by logging
// in again with the last login's custom id, and the request is sent once more; the callback
// sees only the outcome of that second try. Writes travel one ordered lane, one at a time, in
// the order they were made; reads go beside it. Currency changes carry an idempotency key so a
// second delivery cannot pay twice. A currency change or user-data write that cannot reach the
// server is kept in the outbox: its callback hears ServiceUnavailable at once, and the write is
// sent again, in order, when the server answers again (after a login in a later run, too); a
// login that finds writes still waiting shows their effect in its balance and user data.
// Busy, throttled and failing servers and answers that are not the service's are
// ServiceUnavailable, like an unreachable server.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "backend/client/BackendError.h"
#include "backend/client/BackendRecords.h"
#include "backend/client/Transport.h"
#include "runtime/Dispatcher.h"

namespace backend {

template <class R>
using OnSuccess = std::function<void(const R&)>;
using OnError = std::function<void(const BackendError&)>;

class BackendClient {
 public:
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
  // Writes kept for sending again (from this run or an earlier one).
  std::size_t unsentWrites() const;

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

 private:
  struct Session;  // shared with in-flight requests, so a reply never touches a gone client
  struct Pending;

  template <class Req, class Res>
  void call(const char* op, const Req& request, OnSuccess<Res> onSuccess, OnError onError);

  std::unique_ptr<Transport> transport_;
  rt::Dispatcher& dispatcher_;
  std::shared_ptr<Session> session_;
};

// Turns a transport reply that is not a success into the error callbacks receive.
BackendError errorFromReply(const TransportReply& reply, const std::string& where);

}  // namespace backend
