/*
 * Edits and lists the caller's own friends. Adding and removing first resolve the public
 * identifier to an account row through the context, then work on row ids, so an unknown account is
 * answered before the list is touched. Listing goes the other way, from stored row ids to profiles
 * fetched in one call.
 */
#include "server/SocialHandlers.h"

namespace srv {

Result<Json> SocialHandlers::addFriend(ApiCall& call) {
  auto id = textField(call.body, "friendAccountId", 1, 64, TextRule::Token);
  if (!id) return id.error();
  auto account = ctx_.accountOf(*id);
  if (!account) return account.error();
  // Row ids are compared, so the check does not depend on how the identifier was written.
  if (account->rowId == call.rowId)
    return Error::of(ErrorCode::CannotAddSelfAsFriend, "A player cannot add themselves as a friend");
  auto current = ctx_.storage.friendRowIds(call.rowId);
  if (!current) return current.error();
  // With the limit at 200, a list of 199 takes one more and a list of 200 takes none; asking again
  // for someone already on a full list gets this error, not FriendAlreadyAdded.
  if (static_cast<int>(current->size()) >= ctx_.settings.maxFriends)
    return Error::field("friendAccountId", "The friends list is full (" + std::to_string(ctx_.settings.maxFriends) + ")");
  auto added = ctx_.storage.addFriend(call.rowId, account->rowId, call.nowMs);
  if (!added) return added.error();
  if (*added == FriendChange::AlreadyFriends)
    return Error::of(ErrorCode::FriendAlreadyAdded, "This player is already a friend");
  return Json{{"friendAccountId", *id}};
}

Result<Json> SocialHandlers::removeFriend(ApiCall& call) {
  auto id = textField(call.body, "friendAccountId", 1, 64, TextRule::Token);
  if (!id) return id.error();
  auto account = ctx_.accountOf(*id);
  if (!account) return account.error();
  auto removed = ctx_.storage.removeFriend(call.rowId, account->rowId);
  if (!removed) return removed.error();
  if (*removed == FriendChange::NotFriends) return Error::of(ErrorCode::FriendNotFound, "This player is not a friend");
  return Json{{"friendAccountId", *id}};
}

Result<Json> SocialHandlers::listFriends(ApiCall& call) {
  Json constraints = call.body.value("profileConstraints", Json::object());
  if (!constraints.is_object()) return Error::field("profileConstraints", "profileConstraints must be an object");
  // includeLinkedAccountFriends is accepted; accounts have no linked social network here.
  if (auto flag = boolField(call.body, "includeLinkedAccountFriends"); !flag) return flag.error();
  auto ids = ctx_.storage.friendRowIds(call.rowId);
  if (!ids) return ids.error();
  auto byId = ctx_.profiles.accountsById(*ids);
  if (!byId) return byId.error();
  Json list = Json::array();
  for (auto id : *ids) {
    auto it = byId->find(id);
    // A friend whose account was not found is left out; the rest keep the order storage gave.
    if (it == byId->end()) continue;
    list.push_back({{"accountId", it->second.accountId},
                    {"displayName", it->second.displayName},
                    {"profile", ProfileCache::profileJson(it->second, constraints)}});
  }
  return Json{{"friends", list}};
}

}  // namespace srv
