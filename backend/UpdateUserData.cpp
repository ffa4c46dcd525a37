// UpdateUserData: one request; the client's lane retries and keeps it.
#include "backend/UpdateUserData.h"

#include "backend/BackendPlayerData.h"
#include "runtime/Log.h"

std::shared_ptr<UpdateUserData> UpdateUserData::Start(rt::Handle<BackendPlayerData> data, std::string key,
                                                      std::string value, bool isPrivate) {
  auto write = std::make_shared<UpdateUserData>(std::move(data), std::move(key), std::move(value), isPrivate);
  write->PushData();
  return write;
}

UpdateUserData::UpdateUserData(rt::Handle<BackendPlayerData> data, std::string key, std::string value,
                               bool isPrivate)
    : key(std::move(key)), value(std::move(value)), isPrivate(isPrivate), data_(std::move(data)) {}

void UpdateUserData::PushData() {
  rt::Log::info("UpdateUserData key " + key + " value " + value);
  auto* data = data_.get();
  auto* client = data ? data->client() : nullptr;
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
  updateUserDataRetryCount = 0;  // the lane has used its retries; a kept write goes on there
}

void UpdateUserData::Dispose() {
  key.clear();
  value.clear();
}
