// BackendSocial: the player's friends (the list, adding and removing, and the friend
// achievements that follow the list) and the title's latest news item.
//
// Gate: the friend operations send nothing and never call back unless the device is connected
// and a login succeeded in this run; the news is fetched whatever the network and login. Every
// answer arrives on the main thread, never inside the call. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendAnalytics.h"
#include "backend/BackendLink.h"
#include "runtime/Handle.h"

class BackendSocial : public rt::Trackable {
 public:
  using ResultCallback = std::function<void(bool success, const std::string& text)>;
  using GetFriends = std::function<void(bool success, const std::vector<backend::FriendInfo>& friends)>;
  using GetTitleNews = std::function<void(bool success, const std::string& titleText, const std::string& bodyText)>;

  BackendSocial(const BackendLink& link, BackendAnalytics& analytics) : link_(link), analytics_(analytics) {}

  // The last list fetched; none before the first.
  const std::optional<std::vector<backend::FriendInfo>>& friends() const { return friends_; }
  void GetFriendsList(GetFriends callback);
  // A success advances the friend achievements and fetches the list again.
  void AddFriend(const std::string& friendAccountID, ResultCallback callback);
  void RemoveFriend(const std::string& friendAccountID, ResultCallback callback);

  // Not gated: sent whatever the connectivity and login state.
  void FetchTitleNews(GetTitleNews callback);

  // The device forgets the account.
  void forget() { friends_.reset(); }

 private:
  // The friend achievements follow the friend list of the server: `count` friends pay each
  // achievement up to that many steps, whatever answers were lost on the way.
  void RewardFriends(int count);
  // The failure handler shared by the friend-list changes: the caller hears the error text, the
  // log gets `logText`, and (while this object lives) the backend a GameError under `bodyKey`.
  backend::OnError changeFailed(ResultCallback callback, const char* logText, const char* bodyKey);

  const BackendLink& link_;
  BackendAnalytics& analytics_;
  std::optional<std::vector<backend::FriendInfo>> friends_;
};
