// BackendAccount: a shown transfer code is remembered, so that this device learns at its next
// login when the code was used elsewhere.
#include "backend/BackendAccount.h"

#include "player/PlayerPreference.h"
#include "runtime/Log.h"
#include "runtime/Translator.h"

namespace {
// The failure half of an account request: the caller hears the server's message.
backend::OnError tellFailure(BackendAccount::ResultCallback callback, const char* what) {
  return [callback, what](const backend::BackendError& e) {
    rt::Log::info(std::string(what) + " failed: " + e.errorMessage);
    if (callback) callback(false, e.errorMessage);
  };
}
}  // namespace

bool BackendAccount::ready(const ResultCallback& callback) const {
  if (link_.client() && link_.gateOpen()) return true;
  if (callback) callback(false, rt::tr("Connect to the game server first"));
  return false;
}

void BackendAccount::GetTransferCode(ResultCallback callback) {
  if (!ready(callback)) return;
  link_.client()->getTransferCode(
      {},
      [callback](const backend::GetTransferCodeResult& r) {
        // Should the code be used elsewhere, this device learns at its next login.
        PlayerPreference::transferCodeShown(true);
        PlayerPreference::Flush();
        if (callback) callback(true, r.code);
      },
      tellFailure(callback, "GetTransferCode"));
}

void BackendAccount::ExportMyData(ResultCallback callback) {
  if (!ready(callback)) return;
  link_.client()->exportAccount(
      {}, [callback](const backend::ExportAccountResult& r) { if (callback) callback(true, r.json); },
      tellFailure(callback, "ExportMyData"));
}

void BackendAccount::DeleteAccount(ResultCallback callback) {
  if (!ready(callback)) return;
  rt::Handle<BackendAccount> self(this);
  link_.client()->deleteAccount(
      {},
      [self, callback](const backend::DeleteAccountResult& r) {
        std::int64_t rows = 0;
        for (const auto& [kind, count] : r.removed) rows += count;
        rt::Log::info("DeleteAccount removed " + std::to_string(rows) + " records");
        if (auto* a = self.get()) a->forgetAccount_();
        if (callback) callback(true, rt::trn("{n} record was removed", "{n} records were removed", rows));
      },
      tellFailure(callback, "DeleteAccount"));
}
