// A player's friends: one direction (the player's own list), checked against the accounts,
// bounded in size, listed with the profile parts asked for. Thread-safe.
#pragma once

#include "server/ApiCall.h"
#include "server/ServiceContext.h"

namespace srv {

class SocialHandlers {
 public:
  // `context` must outlive this.
  explicit SocialHandlers(ServiceContext& context) : ctx_(context) {}

  Result<Json> addFriend(ApiCall& call);
  Result<Json> removeFriend(ApiCall& call);
  Result<Json> listFriends(ApiCall& call);

 private:
  ServiceContext& ctx_;
};

}  // namespace srv
