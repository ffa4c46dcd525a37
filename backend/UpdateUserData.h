// UpdateUserData: one user-data write (a single key with a permission) that sends itself at
// creation, once, and hears one answer. The client's lane does the retrying (the first try and
// up to 5 retries, with backoff) and keeps a write that still fails until the server answers
// again, so this object only logs the failure it hears.
//
// The object is owned by its own pending request (a shared_ptr the request's callbacks hold)
// and ends when the request is answered. It reaches the client through the player data of the
// backend manager. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "backend/client/BackendClient.h"
#include "runtime/Handle.h"

class BackendPlayerData;

class UpdateUserData : public std::enable_shared_from_this<UpdateUserData> {
 public:
  // The lane's retries of a user-data write (its tries less the first), read from its policy.
  static constexpr int RETRIES = backend::BackendClient::RetryPolicy{}.userDataAttempts - 1;

  // Creates the write and sends it.
  static std::shared_ptr<UpdateUserData> Start(rt::Handle<BackendPlayerData> data, std::string key,
                                               std::string value, bool isPrivate);

  UpdateUserData(rt::Handle<BackendPlayerData> data, std::string key, std::string value, bool isPrivate);

  // Sends (the only try of this object; the lane makes the retries).
  void PushData();
  // Finishes the object: key and value become empty.
  void Dispose();

  int updateUserDataRetryCount = RETRIES;
  std::string key;
  std::string value;
  bool isPrivate;

 private:
  void onError(const std::string& errorName);

  rt::Handle<BackendPlayerData> data_;
};
