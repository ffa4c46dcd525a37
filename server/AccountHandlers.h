// Accounts: login (finding or, when asked, creating the account, under the gate's throttle of
// failed logins and a quota of new accounts per client address and network), moving an account
// to another device with a transfer code, and what the service keeps about a player (read and
// deleted on the player's request). Thread-safe.
#pragma once

#include <optional>
#include <string>

#include "server/ApiCall.h"
#include "server/AuthGate.h"
#include "server/ServiceContext.h"
#include "server/TokenBuckets.h"

namespace srv {

class AccountHandlers {
 public:
  // Both must outlive this.
  AccountHandlers(ServiceContext& context, AuthGate& gate);

  // The key transfer codes are hashed under is made from the game secret. REQUIRES: called
  // before any handler.
  void setSecret(const std::string& gameSecret) { transferKey_ = "transfer-codes:" + gameSecret; }

  Result<Json> login(ApiCall& call);
  // A new transfer code for the caller.
  Result<Json> accountTransferCode(ApiCall& call);
  // Everything stored about the caller, and deleting it.
  Result<Json> accountExport(ApiCall& call);
  Result<Json> accountDelete(ApiCall& call);

 private:
  // The player info a login answers, from what the login read.
  Json playerInfo(const LoginRow& login, const Json& request);
  // Error from claiming `typed` for the device `customHash` (nothing when the account moved).
  std::optional<Error> claimTransferCode(const ApiCall& call, const std::string& typed, const std::string& customHash);

  ServiceContext& ctx_;
  AuthGate& gate_;
  TokenBuckets addressAccounts_, networkAccounts_;
  std::string transferKey_;
};

// What storage holds about a player as JSON: {"<table>": [{"<column>": value, ...}, ...]}, with
// hashes of credentials shown as such and not their value.
Json playerRecordsJson(const PlayerRecords& records);

}  // namespace srv
