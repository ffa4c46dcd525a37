// BackendAccount: the account itself. A transfer code moves it to another device; "My data"
// reads what the server keeps about it; deleting it removes that on the server, and then the
// device forgets it (through the manager's hook) and starts over as a new guest.
//
// Each operation needs the connection and a login of this run: without them the callback hears
// (false, "Connect to the game server first") at once. Answers arrive on the main thread.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "backend/BackendLink.h"
#include "runtime/Handle.h"

class BackendAccount : public rt::Trackable {
 public:
  using ResultCallback = std::function<void(bool success, const std::string& text)>;

  // `forgetAccount`: the device starts over as a new guest.
  BackendAccount(const BackendLink& link, std::function<void()> forgetAccount)
      : link_(link), forgetAccount_(std::move(forgetAccount)) {}

  // A transfer code for this account; `callback(true, code)` or `(false, message)`.
  void GetTransferCode(ResultCallback callback);
  // Everything the server keeps about the player as JSON text, or `(false, message)`.
  void ExportMyData(ResultCallback callback);
  // Deletes the account on the server; on success this device has forgotten it and `text`
  // says what the server removed.
  void DeleteAccount(ResultCallback callback);

 private:
  // False (the callback told so) when the gate is closed.
  bool ready(const ResultCallback& callback) const;

  const BackendLink& link_;
  std::function<void()> forgetAccount_;
};
