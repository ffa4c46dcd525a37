// BackendPlayerData: user data, the display name and the avatar lookups. Each answer reaches
// this object through a handle, so one that comes after the manager is gone does nothing.
#include "backend/BackendPlayerData.h"

#include <charconv>

#include "backend/UpdateUserData.h"
#include "core/ExtensionUtils.h"
#include "core/Game.h"
#include "player/PlayerProfile.h"
#include "runtime/Log.h"
#include "runtime/Translator.h"

// Keeps the account's records and the avatar index in memory, and turns calls into requests on the
// client reached through link_. A login fills both maps through load, and the two local getters
// answer from them without a request. GetPlayerTitleData is the one read that goes to the backend,
// and both avatar lookups are built on it, so they share its gate and its error logging. Lambdas
// that need this object capture a handle and ask it again when the answer comes.
void BackendPlayerData::load(std::map<std::string, backend::UserDataRecord> userData,
                             std::map<std::string, std::string> titleData) {
  userData_ = std::move(userData);
  titleData_ = std::move(titleData);
}

// The pointer leads into userData_, so the next load or forget can leave it dangling: use it at
// once and do not keep it. Null means the key is missing, which differs from a record whose value
// is empty.
const backend::UserDataRecord* BackendPlayerData::GetLcoalPlayerTitleDataValue(const std::string& key) const {
  auto it = userData_.find(key);
  return it == userData_.end() ? nullptr : &it->second;
}

// A missing key and a stored empty value both give "" here; call GetLcoalPlayerTitleDataValue to
// tell them apart.
std::string BackendPlayerData::GetLocalPlayerTitleData(const std::string& key) const {
  const auto* record = GetLcoalPlayerTitleDataValue(key);
  return record ? record->value : std::string();
}

void BackendPlayerData::UpdateUserData(const std::string& key, const std::string& value, bool isPrivateUserData) {
  if (!link_.canKeepWrites()) return;
  ::UpdateUserData::Start(rt::Handle<BackendPlayerData>(this), key, value, isPrivateUserData);
}

// Without a client the count is 0 as well, so 0 alone does not show that everything was delivered.
std::size_t BackendPlayerData::UnsyncedWrites() const {
  auto* client = link_.client();
  return client ? client->unsentWrites() : 0;
}

int BackendPlayerData::ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Both tests are needed: from_chars stops at the first character that is no digit and still
  // reports success, so ptr must have reached the end. "12" gives 12 and "-3" gives -3, while
  // "12a", " 12", "+5", "" and "99999999999" (out of range for int) all give 0.
  return (ec == std::errc() && ptr == end) ? value : 0;
}

std::string BackendPlayerData::FirstWord(const std::string& name) {
  return std::string(ExtensionUtils::UpToWhiteSpace(name));
}

std::string BackendPlayerData::DisplayNameProblem(const std::string& name) {
  // The service's name rules, written here for the catalogue: the text is the player's to read.
  [[maybe_unused]] static constexpr const char* kFaults[] = {
      rt::trMark("The name is not valid text"), rt::trMark("The name must not contain control characters"),
      rt::trMark("The name must not contain text direction controls"),
      rt::trMark("The name must contain visible characters"),
      rt::trMark("The name stacks too many accents on one letter")};
  // The client's own text serves as the translation key, so its wording and the marked texts above
  // have to stay the same. The array itself is not read at run time.
  const std::string problem = backend::BackendClient::displayNameProblem(name);
  return problem.empty() ? problem : rt::tr(problem);
}

void BackendPlayerData::UpdateUserTitleDisplayName(const std::string& name) {
  // The client is used below without a null test, so this method relies on canKeepWrites() holding
  // only when there is one.
  if (!link_.canKeepWrites()) return;
  const std::string displayName = FirstWord(name);
  rt::Log::info("Updating User Display name : " + displayName);
  rt::Handle<BackendPlayerData> self(this);
  link_.client()->updateUserTitleDisplayName(
      {displayName},
      [self, displayName](const backend::UpdateUserTitleDisplayNameResult& r) {
        rt::Log::info("UpdateUserTitleDisplayNameCallBackSuccess : " + r.displayName);
        // The profile is static and is set before the handle is asked, so the accepted name is
        // recorded even when this object is gone. Only the shown name needs the object and its
        // presenter.
        PlayerProfile::playerName(displayName);
        auto* d = self.get();
        if (auto* p = d ? d->link_.presenter() : nullptr) p->setShownName(PlayerProfile::playerName());
      },
      [self, displayName](const backend::BackendError& e) {
        rt::Log::error("UpdateUserTitleDisplayNameCallBackError : " + e.errorMessage + " request.DisplayName " +
                       displayName);
        if (auto* d = self.get())
          d->analytics_.LogEvent(GameEvents::GameError, EventBody("UpdateUserTitleDisplayNameError", e.errorMessage));
      });
}

void BackendPlayerData::GetPlayerTitleData(const std::string& accountID, const std::string& key,
                                           ResultCallback callback) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  backend::GetUserDataRequest request;
  request.accountId = accountID;
  request.keys = {key};
  rt::Handle<BackendPlayerData> self(this);
  client->getUserData(
      request,
      [callback, key, accountID](const backend::GetUserDataResult& r) {
        if (r.data.empty()) {
          rt::Log::info("No user data available " + key + " " + accountID);
          if (callback) callback(false, {});
          return;
        }
        auto it = r.data.find(key);
        // Records that lack the key still count as success, with empty text, which the avatar
        // lookups then read as index 0. An answer with no records at all was reported as a failure
        // above.
        if (callback) callback(true, it == r.data.end() ? std::string() : it->second.value);
      },
      [self, callback](const backend::BackendError& e) {
        rt::Log::info("Got error retrieving user data:\n" + e.errorMessage);
        // The callback runs before the handle is asked, so the caller hears of the failure even
        // when this object is gone; only the analytics event depends on it.
        if (callback) callback(false, {});
        if (auto* d = self.get())
          d->analytics_.LogEvent(GameEvents::GameError, EventBody("GetPlayerTitleDataError", e.errorMessage));
      });
}

void BackendPlayerData::GetLocalPlayerProfileImage(ImageCallback callback) {
  if (guestAvatarIndex_ >= 0) return;
  rt::Handle<BackendPlayerData> self(this);
  GetPlayerTitleData(PlayerProfile::accountID(), Game::PLAYERDATA_GUESTAVATARID,
                     [self, callback](bool success, const std::string& value) {
                       auto* d = self.get();
                       if (!success) {
                         if (callback) callback({});
                         return;
                       }
                       // The sprite comes from this object's gameData_, so without the object a
                       // successful answer cannot be delivered and the callback stays silent.
                       if (!d) return;
                       // Storing the index ends the lookups: after "3", or unreadable text that
                       // gives 0, later calls return at the top. A failed lookup leaves -1, so the
                       // next call asks again.
                       d->guestAvatarIndex_ = ParseInt(value);
                       if (callback) callback(d->avatarSprite(d->guestAvatarIndex_));
                     });
}

void BackendPlayerData::GetProfileImage(const std::string& accountID, int avatarIndex, ImageCallback callback) {
  // Unlike the local lookup, the index read here is not stored, so each call with a negative
  // avatarIndex asks the backend again.
  if (avatarIndex >= 0) return;
  rt::Handle<BackendPlayerData> self(this);
  GetPlayerTitleData(accountID, Game::PLAYERDATA_GUESTAVATARID, [self, callback](bool success, const std::string& value) {
    if (!callback) return;
    if (!success) {
      callback({});
      return;
    }
    if (auto* d = self.get()) callback(d->avatarSprite(ParseInt(value)));
  });
}

void BackendPlayerData::forget() {
  userData_.clear();
  // Back to -1, so that GetLocalPlayerProfileImage asks the backend again for the next account.
  guestAvatarIndex_ = -1;
  guestname_.clear();
}
