// BackendManager: user data, display name, other players' data, friends, news, events and the
// avatar lookups.
#include "backend/BackendManager.h"

#include <cctype>

#include "backend/UpdateUserData.h"
#include "core/Game.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Log.h"

namespace {
// The failure handler shared by the friend-list changes: the caller hears the error text, the
// log gets `logText`, and (while the manager lives) the backend a GameError under `bodyKey`.
backend::OnError friendChangeFailed(rt::Handle<BackendManager> self, BackendManager::ResultCallback callback,
                                    const char* logText, const char* bodyKey) {
  // The two text arguments are kept as bare pointers until the answer arrives, so pass string
  // literals or other text that outlives the request. The handle is read only after the callback
  // has run: a callback that destroys the manager leaves the GameError unsent instead of reaching
  // a dead object.
  return [self, callback = std::move(callback), logText, bodyKey](const BackendManager::Error& e) {
    if (callback) callback(false, e.errorMessage);
    rt::Log::info(logText);
    if (auto* m = self.get()) m->LogEvent(GameEvents::GameError, EventBody(bodyKey, e.errorMessage));
  };
}
}  // namespace

// Hands the write to the UpdateUserData helper with a handle instead of a raw pointer, because the
// work can outlast this manager. The caller gets no result back, not even when the closed gate
// drops the write.
void BackendManager::UpdateUserData(const std::string& key, const std::string& value, bool isPrivateUserData) {
  if (!gateOpen()) return;
  ::UpdateUserData::Start(rt::Handle<BackendManager>(this), key, value, isPrivateUserData);
}

std::string BackendManager::FirstWord(const std::string& name) {
  // The cast is needed because plain char may be signed, and giving std::isspace a negative value
  // is undefined. For "Anna Maria" the loop stops at i = 4 and returns "Anna"; a name without a
  // break falls through and comes back whole.
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::isspace(static_cast<unsigned char>(name[i]))) return name.substr(0, i);
  return name;
}

void BackendManager::UpdateUserTitleDisplayName(const std::string& name) {
  if (!gateOpen() || !client_) return;
  const std::string displayName = FirstWord(name);
  rt::Log::info("Updating User Display name : " + displayName);
  // The answer comes after this method has returned, when the manager may already be destroyed.
  // The handlers therefore hold a handle and test it before touching any member; a captured `this`
  // could dangle. The other requests here that need the manager later follow the same pattern.
  rt::Handle<BackendManager> self(this);
  client_->updateUserTitleDisplayName(
      {displayName},
      [self, displayName](const backend::UpdateUserTitleDisplayNameResult& r) {
        rt::Log::info("UpdateUserTitleDisplayNameCallBackSuccess : " + r.displayName);
        // Stores the name that was sent, not the one in the answer, and does so even if the
        // manager is gone. It has to come before the presenter step, which reads the name back
        // from PlayerProfile.
        PlayerProfile::playerName(displayName);
        auto* m = self.get();
        if (auto* p = m ? m->presenter.get() : nullptr) p->setShownName(PlayerProfile::playerName());
      },
      [self, displayName](const Error& e) {
        rt::Log::error("UpdateUserTitleDisplayNameCallBackError : " + e.errorMessage + " request.DisplayName " +
                       displayName);
        if (auto* m = self.get())
          m->LogEvent(GameEvents::GameError, EventBody("UpdateUserTitleDisplayNameError", e.errorMessage));
      });
}

void BackendManager::GetPlayerTitleData(const std::string& accountID, const std::string& key,
                                        ResultCallback callback) {
  if (!gateOpen() || !client_) return;
  backend::GetUserDataRequest request;
  request.accountId = accountID;
  request.keys = {key};
  rt::Handle<BackendManager> self(this);
  client_->getUserData(
      request,
      [callback, key, accountID](const backend::GetUserDataResult& r) {
        // No data at all counts as a failure, but data without the requested key counts as a
        // success with an empty text. Callers that parse the value must be ready for that second
        // case.
        if (r.data.empty()) {
          rt::Log::info("No user data available " + key + " " + accountID);
          if (callback) callback(false, {});
          return;
        }
        auto it = r.data.find(key);
        if (callback) callback(true, it == r.data.end() ? std::string() : it->second.value);
      },
      [self, callback](const Error& e) {
        rt::Log::info("Got error retrieving user data:\n" + e.errorMessage);
        if (callback) callback(false, {});
        if (auto* m = self.get()) m->LogEvent(GameEvents::GameError, EventBody("GetPlayerTitleDataError", e.errorMessage));
      });
}

void BackendManager::GetFriendsList(GetFriends callback) {
  if (!gateOpen() || !client_) return;
  rt::Log::info("GetFriendsList");
  backend::GetFriendsListRequest request;
  request.includeLinkedAccountFriends = true;
  request.profileConstraints.showDisplayName = true;
  request.profileConstraints.showAvatarUrl = true;
  request.profileConstraints.showLastLogin = true;
  rt::Handle<BackendManager> self(this);
  client_->getFriendsList(
      request,
      [self, callback](const backend::GetFriendsListResult& r) {
        rt::Log::info("GetFriendsList success " + rt::str(r.friends.size()));
        // The stored list is replaced before the callback runs, so a callback that reads `friends`
        // from the manager sees the new entries. A failed request leaves the earlier list in
        // place.
        if (auto* m = self.get()) m->friends = r.friends;
        if (callback) callback(true, r.friends);
      },
      [self, callback](const Error& e) {
        if (callback) callback(false, {});
        rt::Log::info("GetFriendsListError : " + e.errorMessage);
        if (auto* m = self.get()) m->LogEvent(GameEvents::GameError, EventBody("GetFriendsListError", e.errorMessage));
      });
}

void BackendManager::AddFriend(const std::string& friendAccountID, ResultCallback callback) {
  if (!gateOpen() || !client_) return;
  rt::Handle<BackendManager> self(this);
  client_->addFriend(
      {friendAccountID},
      [self, callback](const backend::FriendChangeResult&) {
        rt::Log::info("Friend added successfully!");
        if (auto* m = self.get()) {
          // One added friend moves each of the three achievements forward by 1. Without an
          // achievements handler this step is skipped, while the list refresh below still goes
          // out.
          if (auto* a = m->achievements.get()) {
            for (const char* id : {"add1friend", "add10friends", "add25friends"}) a->IncrementAchievement(id, 1);
          }
          // Refreshes the stored list with an empty callback, as nobody waits for it. The answer
          // arrives later, so when the caller hears "success" just below, `friends` still holds
          // the list from before the addition.
          m->GetFriendsList({});
        }
        if (callback) callback(true, "success");
      },
      friendChangeFailed(self, callback, "Friend add failed!", "AddFriendError"));
}

// Unlike AddFriend, success here sends no GetFriendsList, so `friends` keeps its entries until the
// next fetch. The success handler needs nothing from the manager and captures only the callback.
void BackendManager::RemoveFriend(const std::string& friendAccountID, ResultCallback callback) {
  if (!gateOpen() || !client_) return;
  client_->removeFriend(
      {friendAccountID},
      [callback](const backend::FriendChangeResult&) {
        rt::Log::info("Friend removed successfully!");
        if (callback) callback(true, "success");
      },
      friendChangeFailed(rt::Handle<BackendManager>(this), callback, "Friend remove failed!", "RemoveFriendError"));
}

void BackendManager::FetchTitleNews(GetTitleNews callback) {
  if (!client_) return;
  client_->getTitleNews(
      {1},
      [callback](const backend::GetTitleNewsResult& r) {
        rt::Log::info("Got latest news! " + rt::str(r.news.size()));
        if (!callback) return;
        // front() on an empty vector is undefined, so an answer without news is reported as a
        // failure with two empty texts. Otherwise only the first item is handed on.
        if (r.news.empty()) {
          callback(false, "", "");
        } else {
          callback(true, r.news.front().title, r.news.front().body);
        }
      },
      [callback](const Error& e) {
        if (callback) callback(false, "", "");
        rt::Log::error(e.GenerateErrorReport());
      });
}

void BackendManager::LogEvent(GameEvents eventName, const EventBody& body) {
  // Checks the login alone and not the connection, so error handlers can call this without a test
  // of their own: before a login the event is silently dropped.
  if (!loggedInToCurrentSession || !client_) return;
  backend::WriteEventRequest request;
  request.eventName = toString(eventName);
  request.body[body.key] = body.value;
  // The display text is built now because `body` is a reference that may be gone when the answer
  // arrives. A failed event is only written to the local log: the other error handlers report
  // through LogEvent, so reporting its own failure the same way could repeat without end.
  client_->writeTitleEvent(
      request, [text = body.BeautyString()](const backend::WriteEventResult&) {
        rt::Log::info("LogEvent success :  " + text);
      },
      [](const Error& e) { rt::Log::info("LogEvent failed :  " + e.errorMessage); });
}

std::string BackendManager::avatarSprite(int index) const { return gameData.GetAvatarByIndex(index); }

void BackendManager::GetLocalPlayerProfileImage(ImageCallback callback) {
  if (guestAvatarIndex >= 0) return;
  rt::Handle<BackendManager> self(this);
  GetPlayerTitleData(PlayerProfile::accountID(), Game::PLAYERDATA_GUESTAVATARID,
                     [self, callback](bool success, const std::string& value) {
                       auto* m = self.get();
                       // Failure is handled before the manager check, so the caller hears of it
                       // even when the manager is gone. Success needs the manager's avatar list
                       // and ends silently without it.
                       if (!success) {
                         if (callback) callback({});
                         return;
                       }
                       if (!m) return;
                       // Remembering the index is what stops further lookups: a stored "3" sets
                       // guestAvatarIndex to 3, delivers the sprite for 3, and makes the next call
                       // return at its first line.
                       m->guestAvatarIndex = ParseInt(value);
                       if (callback) callback(m->avatarSprite(m->guestAvatarIndex));
                     });
}

void BackendManager::GetProfileImage(const std::string& accountID, int avatarIndex, ImageCallback callback) {
  if (avatarIndex >= 0) return;
  rt::Handle<BackendManager> self(this);
  GetPlayerTitleData(accountID, Game::PLAYERDATA_GUESTAVATARID, [self, callback](bool success, const std::string& value) {
    if (!callback) return;
    if (!success) {
      callback({});
      return;
    }
    // The index is used once and not stored, since it belongs to the account asked about and must
    // not overwrite guestAvatarIndex. A later call with a negative index therefore sends a new
    // request.
    if (auto* m = self.get()) callback(m->avatarSprite(ParseInt(value)));
  });
}
