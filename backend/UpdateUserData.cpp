// UpdateUserData: the retries are back to back, with no delay, and only while connected.
#include "backend/UpdateUserData.h"

#include "backend/BackendManager.h"
#include "core/Game.h"
#include "runtime/Log.h"

std::shared_ptr<UpdateUserData> UpdateUserData::Start(rt::Handle<BackendManager> manager, std::string key,
                                                      std::string value, bool isPrivate) {
  auto write = std::make_shared<UpdateUserData>(std::move(manager), std::move(key), std::move(value), isPrivate);
  write->PushData();
  return write;
}

UpdateUserData::UpdateUserData(rt::Handle<BackendManager> manager, std::string key, std::string value,
                               bool isPrivate)
    : key(std::move(key)), value(std::move(value)), isPrivate(isPrivate), manager_(std::move(manager)) {}

void UpdateUserData::PushData() {
  rt::Log::info("UpdateUserData key " + key + " value " + value);
  auto* manager = manager_.get();
  auto* client = manager ? manager->client() : nullptr;
  if (!client) return;  // nothing can carry the write any more: it ends here
  backend::UpdateUserDataRequest request;
  request.data[key] = value;
  request.permission = isPrivate ? backend::UserDataPermission::Private : backend::UserDataPermission::Public;
  auto self = shared_from_this();  // the pending request owns the write
  client->updateUserData(
      request, [self](const backend::UpdateUserDataResult&) { self->Dispose(); },
      [self](const backend::BackendError& e) { self->onError(e.errorName()); });
}

void UpdateUserData::onError(const std::string& errorName) {
  rt::Log::info("Got error setting user data " + errorName);
  if (!Game::isConnectedToInternet()) return;  // dropped: offline writes are not kept
  --updateUserDataRetryCount;
  if (updateUserDataRetryCount >= 0) PushData();
}

void UpdateUserData::Dispose() {
  key.clear();
  value.clear();
}
