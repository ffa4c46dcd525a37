#include "backend/client/BackendClient.h"

#include "backend/client/RecordsJson.h"

namespace backend {

struct BackendClient::Session {
  std::mutex mutex;
  std::string titleId;
  std::string ticket;
};

BackendClient::BackendClient(std::unique_ptr<Transport> transport, rt::Dispatcher& dispatcher)
    : transport_(std::move(transport)), dispatcher_(dispatcher), session_(std::make_shared<Session>()) {}

// Destroying the transport first joins its workers, so no reply runs after this.
BackendClient::~BackendClient() { transport_.reset(); }

void BackendClient::setTitleId(std::string titleId) {
  std::lock_guard lock(session_->mutex);
  session_->titleId = std::move(titleId);
}

std::string BackendClient::titleId() const {
  std::lock_guard lock(session_->mutex);
  return session_->titleId;
}

bool BackendClient::isLoggedIn() const {
  std::lock_guard lock(session_->mutex);
  return !session_->ticket.empty();
}

BackendError errorFromReply(const TransportReply& reply, const std::string& where) {
  BackendError e;
  if (!reply.reached) {
    e.error = BackendErrorCode::ServiceUnavailable;
    e.errorMessage = "Cannot reach the game server at " + where + ": " + reply.failure;
    return e;
  }
  e.httpCode = reply.status;
  auto body = wire::Json::parse(reply.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_object()) {
    const auto& err = body["error"];
    if (err.contains("code") && err["code"].is_number_integer()) e.error = static_cast<BackendErrorCode>(err["code"].get<int>());
    if (err.contains("message") && err["message"].is_string()) e.errorMessage = err["message"].get<std::string>();
    if (err.contains("details") && err["details"].is_object()) {
      for (auto& [field, list] : err["details"].items()) {
        if (!list.is_array()) continue;
        for (auto& m : list)
          if (m.is_string()) e.errorDetails[field].push_back(m.get<std::string>());
      }
    }
    return e;
  }
  e.error = reply.status == 413   ? BackendErrorCode::RequestTooLarge
            : reply.status >= 500 ? BackendErrorCode::ServiceUnavailable
                                  : BackendErrorCode::UnknownError;
  e.errorMessage = "Unexpected answer from the game server (HTTP " + std::to_string(reply.status) + ")";
  return e;
}

template <class Req, class Res>
void BackendClient::call(const char* op, const Req& request, OnSuccess<Res> onSuccess, OnError onError) {
  TransportRequest req;
  req.op = op;
  wire::Json body = wire::encode(request);
  {
    std::lock_guard lock(session_->mutex);
    req.ticket = session_->ticket;
    if constexpr (std::is_same_v<Req, LoginWithCustomIdRequest>) {
      if (request.titleId.empty()) body["titleId"] = session_->titleId;
    }
  }
  req.body = body.dump(-1, ' ', false, wire::Json::error_handler_t::replace);
  rt::Dispatcher* dispatcher = &dispatcher_;
  dispatcher->expect();  // lets a headless run wait for the answer
  std::string where = transport_->describe();
  transport_->send(std::move(req), [dispatcher, session = session_, where, onSuccess = std::move(onSuccess),
                                    onError = std::move(onError)](TransportReply reply) {
    // Decoding happens here on the worker; only the callback goes to the main thread.
    if (reply.reached && reply.status == 200) {
      auto json = wire::Json::parse(reply.body, nullptr, false);
      if (json.is_object() && json.contains("data")) {
        Res result{};
        wire::decode(json["data"], result);
        if constexpr (std::is_same_v<Res, LoginResult>) {
          std::lock_guard lock(session->mutex);
          session->ticket = result.sessionTicket;
        }
        dispatcher->postExpected([onSuccess, result = std::move(result)] {
          if (onSuccess) onSuccess(result);
        });
        return;
      }
    }
    BackendError error = errorFromReply(reply, where);
    dispatcher->postExpected([onError, error = std::move(error)] {
      if (onError) onError(error);
    });
  });
}

void BackendClient::loginWithCustomId(const LoginWithCustomIdRequest& r, OnSuccess<LoginResult> s, OnError e) {
  call("login", r, std::move(s), std::move(e));
}
void BackendClient::addUserVirtualCurrency(const AddUserVirtualCurrencyRequest& r,
                                           OnSuccess<ModifyUserVirtualCurrencyResult> s, OnError e) {
  call("currency/add", r, std::move(s), std::move(e));
}
void BackendClient::subtractUserVirtualCurrency(const SubtractUserVirtualCurrencyRequest& r,
                                                OnSuccess<ModifyUserVirtualCurrencyResult> s, OnError e) {
  call("currency/subtract", r, std::move(s), std::move(e));
}
void BackendClient::updateUserData(const UpdateUserDataRequest& r, OnSuccess<UpdateUserDataResult> s, OnError e) {
  call("data/update", r, std::move(s), std::move(e));
}
void BackendClient::getUserData(const GetUserDataRequest& r, OnSuccess<GetUserDataResult> s, OnError e) {
  call("data/get", r, std::move(s), std::move(e));
}
void BackendClient::updateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& r,
                                               OnSuccess<UpdateUserTitleDisplayNameResult> s, OnError e) {
  call("profile/display-name", r, std::move(s), std::move(e));
}
void BackendClient::updatePlayerStatistics(const UpdatePlayerStatisticsRequest& r,
                                           OnSuccess<UpdatePlayerStatisticsResult> s, OnError e) {
  call("stats/update", r, std::move(s), std::move(e));
}
void BackendClient::getPlayerStatistics(const GetPlayerStatisticsRequest& r, OnSuccess<GetPlayerStatisticsResult> s,
                                        OnError e) {
  call("stats/get", r, std::move(s), std::move(e));
}
void BackendClient::getLeaderboard(const GetLeaderboardRequest& r, OnSuccess<GetLeaderboardResult> s, OnError e) {
  call("leaderboard/top", r, std::move(s), std::move(e));
}
void BackendClient::getLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& r,
                                               OnSuccess<GetLeaderboardResult> s, OnError e) {
  call("leaderboard/around", r, std::move(s), std::move(e));
}
void BackendClient::getFriendLeaderboardAroundPlayer(const GetFriendLeaderboardAroundPlayerRequest& r,
                                                     OnSuccess<GetLeaderboardResult> s, OnError e) {
  call("leaderboard/friends-around", r, std::move(s), std::move(e));
}
void BackendClient::addFriend(const AddFriendRequest& r, OnSuccess<FriendChangeResult> s, OnError e) {
  call("friends/add", r, std::move(s), std::move(e));
}
void BackendClient::removeFriend(const RemoveFriendRequest& r, OnSuccess<FriendChangeResult> s, OnError e) {
  call("friends/remove", r, std::move(s), std::move(e));
}
void BackendClient::getFriendsList(const GetFriendsListRequest& r, OnSuccess<GetFriendsListResult> s, OnError e) {
  call("friends/list", r, std::move(s), std::move(e));
}
void BackendClient::getTitleNews(const GetTitleNewsRequest& r, OnSuccess<GetTitleNewsResult> s, OnError e) {
  call("title/news", r, std::move(s), std::move(e));
}
void BackendClient::getTitleData(const GetTitleDataRequest& r, OnSuccess<GetTitleDataResult> s, OnError e) {
  call("title/data", r, std::move(s), std::move(e));
}
void BackendClient::writeTitleEvent(const WriteEventRequest& r, OnSuccess<WriteEventResult> s, OnError e) {
  call("events/title", r, std::move(s), std::move(e));
}
void BackendClient::writePlayerEvent(const WriteEventRequest& r, OnSuccess<WriteEventResult> s, OnError e) {
  call("events/player", r, std::move(s), std::move(e));
}

}  // namespace backend
