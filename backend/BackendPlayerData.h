// BackendPlayerData: the player's data on the backend: the user data and title data loaded at
// login, user-data writes (each an UpdateUserData that the client's lane carries and keeps),
// the display name, another player's user data, and the avatar: the index chosen or loaded,
// the name given at the sign-up and the avatar images the profile looks up.
//
// Gate: reads, and the writes of a device that never logged in, send nothing unless the device
// is connected and a login succeeded in this run; then nothing calls back. Every answer arrives
// on the main thread, never inside the call. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "backend/BackendAnalytics.h"
#include "backend/BackendLink.h"
#include "core/GameData.h"
#include "runtime/Handle.h"

class BackendPlayerData : public rt::Trackable {
 public:
  using ResultCallback = std::function<void(bool success, const std::string& text)>;
  using ImageCallback = std::function<void(const std::string& sprite)>;

  BackendPlayerData(const BackendLink& link, BackendAnalytics& analytics) : link_(link), analytics_(analytics) {}

  backend::BackendClient* client() const { return link_.client(); }

  // What the login loaded (replaced at each login; empty before one).
  void load(std::map<std::string, backend::UserDataRecord> userData, std::map<std::string, std::string> titleData);
  const std::map<std::string, backend::UserDataRecord>& completeUserData() const { return userData_; }
  const std::map<std::string, std::string>& completeTitleData() const { return titleData_; }
  // The user-data record loaded at login for `key`, or none.
  const backend::UserDataRecord* GetLcoalPlayerTitleDataValue(const std::string& key) const;
  std::string GetLocalPlayerTitleData(const std::string& key) const;

  // One user-data write, sent once; the client's lane retries it with backoff and keeps it until
  // the server has it (also offline, on a device that logged in before); nothing on a device
  // that never did.
  void UpdateUserData(const std::string& key, const std::string& value, bool isPrivateUserData);
  // Writes the server has not confirmed yet (the "pending sync" the profile shows).
  std::size_t UnsyncedWrites() const;
  // Sends the first white-space-separated piece of `name`; kept like a user-data write. Its
  // acceptance becomes the profile's name and the shown name.
  void UpdateUserTitleDisplayName(const std::string& name);
  void GetPlayerTitleData(const std::string& accountID, const std::string& key, ResultCallback callback);

  // The avatar: -1 when none was chosen in this run (the login then takes the stored one).
  int guestAvatarIndex() const { return guestAvatarIndex_; }
  void setGuestAvatarIndex(int index) { guestAvatarIndex_ = index; }
  // The name submitted in the guest sign-up.
  const std::string& guestname() const { return guestname_; }
  void setGuestname(std::string name) { guestname_ = std::move(name); }
  // The avatar URL of the compact profile, and the avatar list images are looked up in.
  const std::string& profileURL() const { return profileURL_; }
  void setProfileURL(std::string url) { profileURL_ = std::move(url); }
  void setGameData(GameData gameData) { gameData_ = std::move(gameData); }
  // With an unknown avatar index, look it up ("guestAvatarID"); the image for the index read
  // is delivered on success, none on failure. A known index calls nothing back.
  void GetLocalPlayerProfileImage(ImageCallback callback);
  void GetProfileImage(const std::string& accountID, int avatarIndex, ImageCallback callback);

  // The device forgets the account: what the login loaded, the avatar and the sign-up name.
  void forget();

  // The first white-space-separated piece of `name`, split at any Unicode white space ("" when
  // it begins with white space).
  static std::string FirstWord(const std::string& name);
  // Why the backend would refuse `name` as a display name, for the player ("" when it would not).
  static std::string DisplayNameProblem(const std::string& name);
  // `text` as a decimal int, or 0 when it does not read as one.
  static int ParseInt(const std::string& text);

 private:
  std::string avatarSprite(int index) const { return gameData_.GetAvatarByIndex(index); }

  const BackendLink& link_;
  BackendAnalytics& analytics_;
  std::map<std::string, backend::UserDataRecord> userData_;
  std::map<std::string, std::string> titleData_;
  int guestAvatarIndex_ = -1;
  std::string guestname_;
  std::string profileURL_;
  GameData gameData_;
};
