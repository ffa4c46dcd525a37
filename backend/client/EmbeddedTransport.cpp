/*
 * Answers requests by calling the service's handler in this process, with a SQLite file as
 * storage. The constructor opens the file, adds the definitions and title data it lacks, then
 * starts the Api; the first error stays in status_ and skips the later steps. All of this ends
 * before the queue exists, so the worker reads status_ and api_ without a lock.
 */
#include "backend/client/EmbeddedTransport.h"

#include <algorithm>

namespace backend {

EmbeddedTransport::EmbeddedTransport(Options options) : path_(options.dataDir + "/" + options.fileName) {
  storage_ = std::make_unique<srv::SqliteStorage>(path_, 2);
  status_ = storage_->open();
  if (status_) {
    auto stats = storage_->statisticDefs();
    auto currencies = storage_->currencyDefs();
    auto data = storage_->titleData({});
    if (!stats) status_ = stats.error();
    else if (!currencies) status_ = currencies.error();
    else if (!data) status_ = data.error();
    for (auto& def : options.statistics) {
      // Definitions already in the file win over the options, so a restart does not overwrite
      // them.
      bool known = stats && std::any_of(stats->begin(), stats->end(), [&](auto& s) { return s.name == def.name; });
      if (status_ && !known) status_ = storage_->putStatisticDef(def);
    }
    for (auto& def : options.currencies) {
      bool known = currencies &&
                   std::any_of(currencies->begin(), currencies->end(), [&](auto& c) { return c.code == def.code; });
      if (status_ && !known) status_ = storage_->putCurrencyDef(def);
    }
    for (auto& [key, value] : options.titleData)
      if (status_ && data && !data->count(key)) status_ = storage_->putTitleData(key, value);
  }
  // api_ stays null when an earlier step failed, so send() has to test status_ before using it.
  if (status_) {
    api_ = std::make_unique<srv::Api>(*storage_, options.settings);
    status_ = api_->start();
  }
  queue_ = std::make_unique<WorkQueue>(1);
}

// The worker uses api_, and api_ uses storage_, so the queue goes first.
EmbeddedTransport::~EmbeddedTransport() { queue_.reset(); }

void EmbeddedTransport::send(TransportRequest request, Done done) {
  queue_->push([this, request = std::move(request), done = std::move(done)](int) {
    TransportReply reply;
    if (!status_) {
      reply.failure = "the embedded backend could not open " + path_ + ": " + status_.error().message;
    } else {
      srv::ApiReply r = api_->handle(srv::ApiRequest{request.op, request.body, request.ticket, "embedded"});
      reply.reached = true;
      reply.status = r.status;
      reply.body = std::move(r.body);
    }
    done(std::move(reply));
  });
}

}  // namespace backend
