// BackendLink: what every part of the backend manager shares: the client that carries the
// requests, the title they are for, whether a login succeeded in this run (and the gate that
// follows from it), the presenter through which the player sees the work and the scene's
// achievements keeper. The backend manager owns it, and it outlives every part that refers to
// it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "backend/BackendPresenter.h"
#include "backend/client/BackendClient.h"
#include "player/AchievementsHandler.h"
#include "runtime/Handle.h"

class BackendLink {
 public:
  // Null leaves the backend unreachable: every operation then sends nothing.
  void setClient(std::unique_ptr<backend::BackendClient> client) { client_ = std::move(client); }
  backend::BackendClient* client() const { return client_.get(); }

  const std::string& titleID() const { return titleID_; }
  void setTitleID(std::string titleID) { titleID_ = std::move(titleID); }

  // True once a login succeeded in this run (false again when the device forgets its account).
  bool loggedIn() const { return loggedIn_; }
  void setLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }

  // The device is connected and a login succeeded in this run: what most operations check first.
  bool gateOpen() const;
  // A write made now is kept by the client until the server has it: there is a client, and
  // the gate is open or this device logged in during an earlier run (offline, or while the
  // server cannot be reached, it waits for that account's next login).
  bool canKeepWrites() const;

  // May be empty: nothing is shown then.
  BackendPresenter* presenter() const { return presenter_.get(); }
  void setPresenter(rt::Handle<BackendPresenter> presenter) { presenter_ = std::move(presenter); }
  // The scene's achievements keeper, or null.
  AchievementsHandler* achievements() const { return achievements_.get(); }
  void setAchievements(rt::Handle<AchievementsHandler> achievements) { achievements_ = std::move(achievements); }

  // The status line under the splash, when a presenter is wired.
  void setSplashStatus(const std::string& text) const;

 private:
  std::unique_ptr<backend::BackendClient> client_;
  std::string titleID_ = "memory-game";
  bool loggedIn_ = false;
  rt::Handle<BackendPresenter> presenter_;
  rt::Handle<AchievementsHandler> achievements_;
};
