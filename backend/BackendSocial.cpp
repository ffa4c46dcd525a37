// BackendSocial: a friend add whose answer was lost is paid from the list, so the friend
// achievements never depend on one answer arriving.
#include "backend/BackendSocial.h"

#include "runtime/Format.h"
#include "runtime/Log.h"

namespace {
// Runs the friend requests, keeps the last fetched list in friends_ and advances the achievements
// in this table. A successful add gives each of them one step and then fetches the list; that
// answer replaces friends_ and lets RewardFriends pay the steps a record still lacks. Both kinds
// of friend change report failure through changeFailed. The news request stands apart: it needs a
// client but no login, and touches no member when it is answered.
constexpr const char* kFriendAchievements[] = {"add1friend", "add10friends", "add25friends"};
}  // namespace

// logText and bodyKey are captured as bare pointers and read when the error arrives, so they must
// outlive the request; the callers here pass string literals.
backend::OnError BackendSocial::changeFailed(ResultCallback callback, const char* logText, const char* bodyKey) {
  rt::Handle<BackendSocial> self(this);
  return [self, callback = std::move(callback), logText, bodyKey](const backend::BackendError& e) {
    if (callback) callback(false, e.errorMessage);
    rt::Log::info(logText);
    if (auto* s = self.get()) s->analytics_.LogEvent(GameEvents::GameError, EventBody(bodyKey, e.errorMessage));
  };
}

void BackendSocial::GetFriendsList(GetFriends callback) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  rt::Log::info("GetFriendsList");
  backend::GetFriendsListRequest request;
  request.includeLinkedAccountFriends = true;
  request.profileConstraints.showDisplayName = true;
  request.profileConstraints.showAvatarUrl = true;
  request.profileConstraints.showLastLogin = true;
  rt::Handle<BackendSocial> self(this);
  client->getFriendsList(
      request,
      [self, callback](const backend::GetFriendsListResult& r) {
        rt::Log::info("GetFriendsList success " + rt::str(r.friends.size()));
        if (auto* s = self.get()) {
          // The list is stored before the rewards and the callback, so a callback that reads
          // friends() finds the new one. A failed fetch leaves the earlier list in place.
          s->friends_ = r.friends;
          s->RewardFriends(static_cast<int>(r.friends.size()));
        }
        if (callback) callback(true, r.friends);
      },
      [self, callback](const backend::BackendError& e) {
        if (callback) callback(false, {});
        rt::Log::info("GetFriendsListError : " + e.errorMessage);
        if (auto* s = self.get())
          s->analytics_.LogEvent(GameEvents::GameError, EventBody("GetFriendsListError", e.errorMessage));
      });
}

void BackendSocial::AddFriend(const std::string& friendAccountID, ResultCallback callback) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  rt::Handle<BackendSocial> self(this);
  client->addFriend(
      {friendAccountID},
      [self, callback](const backend::FriendChangeResult&) {
        rt::Log::info("Friend added successfully!");
        if (auto* s = self.get()) {
          if (auto* a = s->link_.achievements()) {
            for (const char* id : kFriendAchievements) a->IncrementAchievement(id, 1);
          }
          // The empty callback is enough, as this fetch is for friends_ and the rewards. The
          // caller hears "success" below without waiting for it, so friends() is still the earlier
          // list at that moment.
          s->GetFriendsList({});
        }
        if (callback) callback(true, "success");
      },
      [self, fail = changeFailed(callback, "Friend add failed!", "AddFriendError")](const backend::BackendError& e) {
        // The caller is told of a failure even when the friend was already added; the fetch that
        // follows works for the rewards alone.
        fail(e);
        // An add whose answer was lost answers "already a friend" when tried again: the friend
        // record exists, so its reward is paid from the list.
        if (e.error == backend::BackendErrorCode::FriendAlreadyAdded)
          if (auto* s = self.get()) s->GetFriendsList({});
      });
}

void BackendSocial::RewardFriends(int count) {
  auto* a = link_.achievements();
  // Without achievements nothing is paid, but the caller has already stored the list.
  if (!a) return;
  for (const char* id : kFriendAchievements) {
    const auto* record = a->Find(id);
    // With 4 friends and 1 completed step, 3 steps are paid; with 4 or more completed steps, none.
    // A shrinking list therefore takes nothing back, and an id without a record is skipped.
    if (record && !record->completed && record->completedSteps < count)
      a->IncrementAchievement(id, count - record->completedSteps);
  }
}

void BackendSocial::RemoveFriend(const std::string& friendAccountID, ResultCallback callback) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  // The success lambda touches no member and so takes no handle; friends_ keeps the earlier list
  // until the next GetFriendsList.
  client->removeFriend(
      {friendAccountID},
      [callback](const backend::FriendChangeResult&) {
        rt::Log::info("Friend removed successfully!");
        if (callback) callback(true, "success");
      },
      changeFailed(callback, "Friend remove failed!", "RemoveFriendError"));
}

void BackendSocial::FetchTitleNews(GetTitleNews callback) {
  auto* client = link_.client();
  if (!client) return;
  client->getTitleNews(
      {1},
      [callback](const backend::GetTitleNewsResult& r) {
        rt::Log::info("Got latest news! " + rt::str(r.news.size()));
        if (!callback) return;
        // front() on an empty vector is undefined, so this test has to come first. No news and a
        // failed request look the same to the caller: false with two empty texts.
        if (r.news.empty()) {
          callback(false, "", "");
        } else {
          callback(true, r.news.front().title, r.news.front().body);
        }
      },
      [callback](const backend::BackendError& e) {
        if (callback) callback(false, "", "");
        rt::Log::error(e.GenerateErrorReport());
      });
}
