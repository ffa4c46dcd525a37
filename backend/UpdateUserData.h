// UpdateUserData: one user-data write (a single key with a permission) that sends itself at
// creation, once, and hears one answer. The client's lane does the retrying (the first try and
// up to 5 retries, with backoff) and keeps a write that still fails until the server answers
// again, so this object only logs the failure it hears.
//
// The object is owned by its own pending request (a shared_ptr the request's callbacks hold)
// and ends when the request is answered. It reaches the client through the backend manager.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "runtime/Handle.h"

class BackendManager;

class UpdateUserData : public std::enable_shared_from_this<UpdateUserData> {
 public:
  static constexpr int RETRIES = 5;  // the lane's retries of a user-data write

  // Creates the write and sends it.
  static std::shared_ptr<UpdateUserData> Start(rt::Handle<BackendManager> manager, std::string key,
                                               std::string value, bool isPrivate);

  UpdateUserData(rt::Handle<BackendManager> manager, std::string key, std::string value, bool isPrivate);

  // Sends.
  void PushData();
  // Finishes the object: key and value become empty.
  void Dispose();

  int updateUserDataRetryCount = RETRIES;
  std::string key;
  std::string value;
  bool isPrivate;

 private:
  void onError(const std::string& errorName);

  rt::Handle<BackendManager> manager_;
};
