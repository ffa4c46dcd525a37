// What the title says to every player (news, title data) and the analytics events players send
// (stamped with the server's time, under an hourly quota per player). Thread-safe.
#pragma once

#include "server/ApiCall.h"
#include "server/ServiceContext.h"

namespace srv {

class TitleHandlers {
 public:
  // `context` must outlive this.
  explicit TitleHandlers(ServiceContext& context) : ctx_(context) {}

  Result<Json> titleNews(ApiCall& call);
  Result<Json> titleData(ApiCall& call);
  Result<Json> writeTitleEvent(ApiCall& call);
  Result<Json> writePlayerEvent(ApiCall& call);

 private:
  Result<Json> writeEvent(ApiCall& call, bool player);

  ServiceContext& ctx_;
};

}  // namespace srv
