// UpdateUserData: one user-data write (a single key with a permission) that sends itself at
// creation and, on a failure while the device is connected, again at once, up to 5 retries
// (at most 6 attempts). A failure while offline gives up. Nothing is queued or remembered.
//
// The object is owned by its own pending request (a shared_ptr the request's callbacks hold)
// and ends when the request finally succeeds or gives up. It reaches the client through the
// backend manager, so a manager that goes away ends the retries. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "runtime/Handle.h"

class BackendManager;

class UpdateUserData : public std::enable_shared_from_this<UpdateUserData> {
 public:
  static constexpr int RETRIES = 5;

  // Creates the write and sends it.
  static std::shared_ptr<UpdateUserData> Start(rt::Handle<BackendManager> manager, std::string key,
                                               std::string value, bool isPrivate);

  UpdateUserData(rt::Handle<BackendManager> manager, std::string key, std::string value, bool isPrivate);

  // Sends (again).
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
