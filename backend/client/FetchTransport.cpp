#include "backend/client/FetchTransport.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

namespace backend {

struct FetchTransport::Shared {
  Options options;
  std::mutex mutex;
  std::deque<std::pair<TransportRequest, Done>> waiting;  // sent from another thread, not begun
  bool closed = false;
};

namespace {

using Done = Transport::Done;

struct InFlight {
  std::shared_ptr<FetchTransport::Shared> shared;
  Done done;
  std::string body, auth;  // the fetch reads them until it ends
};

void finish(emscripten_fetch_t* fetch) {
  std::unique_ptr<InFlight> flight(static_cast<InFlight*>(fetch->userData));
  auto& o = flight->shared->options;
  TransportReply reply;
  // A status of 0 is no answer: refused, cut by the deadline, or blocked by the browser (CORS).
  if (fetch->status == 0) {
    reply.failure = fetch->readyState == 4 ? "no answer within " + std::to_string(o.deadlineMs) + " ms or refused"
                                           : "no answer from " + o.baseUrl;
  } else if (fetch->numBytes > o.maxAnswerBytes) {
    reply.failure = "the answer is larger than " + std::to_string(o.maxAnswerBytes) + " bytes";
  } else {
    reply.reached = true;
    reply.status = fetch->status;
    reply.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  }
  emscripten_fetch_close(fetch);
  bool closed;
  {
    std::lock_guard lock(flight->shared->mutex);
    closed = flight->shared->closed;
  }
  if (!closed) flight->done(std::move(reply));
}

void begin(const std::shared_ptr<FetchTransport::Shared>& shared, TransportRequest request, Done done) {
  auto flight = std::make_unique<InFlight>();
  flight->shared = shared;
  flight->done = std::move(done);
  flight->body = std::move(request.body);
  if (!request.ticket.empty()) flight->auth = "Bearer " + request.ticket;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "POST");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(shared->options.deadlineMs);
  const char* headers[] = {"Content-Type", "application/json", "Authorization", flight->auth.c_str(), nullptr};
  if (flight->auth.empty()) headers[2] = nullptr;
  attr.requestHeaders = headers;
  attr.requestData = flight->body.data();
  attr.requestDataSize = flight->body.size();
  attr.onsuccess = finish;
  attr.onerror = finish;
  attr.userData = flight.release();
  std::string url = shared->options.baseUrl + "/api/v1/" + request.op;
  emscripten_fetch(&attr, url.c_str());  // copies the headers and the address it needs
}

void beginWaiting(void* arg) {
  auto* holder = static_cast<std::shared_ptr<FetchTransport::Shared>*>(arg);
  std::unique_ptr<std::shared_ptr<FetchTransport::Shared>> own(holder);
  auto& shared = *own;
  std::deque<std::pair<TransportRequest, Done>> batch;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->closed) return;
    batch.swap(shared->waiting);
  }
  for (auto& [request, done] : batch) begin(shared, std::move(request), std::move(done));
}

}  // namespace

FetchTransport::FetchTransport(Options options) : shared_(std::make_shared<Shared>()) {
  while (!options.baseUrl.empty() && options.baseUrl.back() == '/') options.baseUrl.pop_back();
  shared_->options = std::move(options);
}

FetchTransport::~FetchTransport() {
  std::lock_guard lock(shared_->mutex);
  shared_->closed = true;
  shared_->waiting.clear();
}

void FetchTransport::send(TransportRequest request, Done done) {
  if (emscripten_is_main_runtime_thread()) {
    begin(shared_, std::move(request), std::move(done));
    return;
  }
  {
    std::lock_guard lock(shared_->mutex);
    shared_->waiting.emplace_back(std::move(request), std::move(done));
  }
  // Handed to the main thread, which takes ownership back in beginWaiting.
  auto* arg = std::make_unique<std::shared_ptr<Shared>>(shared_).release();
  emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, beginWaiting, arg);
}

std::string FetchTransport::describe() const {
  return shared_->options.baseUrl.empty() ? "this page's origin" : shared_->options.baseUrl;
}

}  // namespace backend
