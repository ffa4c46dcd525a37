// PlayerProfileServices: what the profile, its currency and the achievements keeper need from
// the subsystems above them (the backend manager, the sound player). The backend manager
// implements it; the scene set-up installs it with PlayerProfile::InstallServices. Without one,
// backend work is skipped (as when not logged in) and nothing plays. Main thread only.
#pragma once

#include <functional>
#include <string>

class AchievementsHandler;

class PlayerProfileServices {
 public:
  // The image for an avatar (a sprite path); empty = no image.
  using ImageCallback = std::function<void(const std::string& sprite)>;

  virtual ~PlayerProfileServices() = default;

  // True once a backend login succeeded in this run.
  virtual bool ProfileLoggedIn() const = 0;
  // Writes one user-data entry, sent once: the backend's client retries it and keeps it until
  // the server has it (also offline, on a device that logged in before); nothing is sent on a
  // device that never logged in.
  virtual void UpdateUserData(const std::string& key, const std::string& value, bool isPrivate) = 0;
  // The achievements keeper of the scene, or null.
  virtual AchievementsHandler* ProfileAchievements() const = 0;
  virtual int ProfileAvatarIndex() const = 0;
  virtual std::string ProfileAvatarURL() const = 0;
  virtual int ProfileWinCount() const = 0;
  virtual void GetProfileImage(const std::string& accountID, int avatarIndex, ImageCallback callback) = 0;
  virtual void GetLocalPlayerProfileImage(ImageCallback callback) = 0;
  // Adds (add) or subtracts `amount` of `currencyCode` on the backend; exactly one of the two
  // callbacks runs later, with the server's balance or the error message. An addition names
  // what pays it (`reason`, e.g. "achievement:rateus"): the server pays only rewards it can check.
  virtual void ChangeVirtualCurrency(const std::string& currencyCode, int amount, bool add, const std::string& reason,
                                     std::function<void(int balance)> onSuccess,
                                     std::function<void(const std::string& errorMessage)> onError) = 0;
  virtual void PlayCoinJingle() = 0;
};
