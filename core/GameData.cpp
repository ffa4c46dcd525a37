/*
 * Looks up avatar sprites by index; both public lookups log the request, then share one bounds
 * check that turns a bad index into an empty string.
 */
#include "core/GameData.h"

#include "runtime/Log.h"

namespace {

std::string avatarAt(const std::vector<std::string>& avatars, int index) {
  if (index < 0 || index >= static_cast<int>(avatars.size())) {
    rt::Log::error("avatar index " + std::to_string(index) + " is outside the " +
                   std::to_string(avatars.size()) + " avatars");
    return {};
  }
  return avatars[static_cast<std::size_t>(index)];
}

}  // namespace

std::string GameData::GetAvatarByIndex(int index) const {
  rt::Log::info("GetAvatarByIndex " + std::to_string(index));
  return avatarAt(avatars, index);
}

std::string GameData::GetLocalPlayerAvatar(int& guestAvatarIndex) const {
  rt::Log::info("GetLocalPlayerAvatar " + std::to_string(guestAvatarIndex) + " count " +
                std::to_string(avatars.size()));
  // Written through the reference, so the caller's field changes too; with no avatars, index 0
  // still fails the lookup.
  if (guestAvatarIndex < 0) guestAvatarIndex = 0;
  return avatarAt(avatars, guestAvatarIndex);
}
